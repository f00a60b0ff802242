package com.corvel.bridge;

/** The activity the game runs in, with the package it was installed from. */
public final class GameActivity {
    private final GamePackageManager packageManager;

    GameActivity(GamePackageInfo installed) {
        packageManager = new GamePackageManager(installed);
    }

    public GamePackageManager getPackageManager() {
        return packageManager;
    }
}
