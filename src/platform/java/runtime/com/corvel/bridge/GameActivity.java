package com.corvel.bridge;

/** The activity the game runs in, with the package it was installed from. */
public final class GameActivity {
    private final GamePackageManager packageManager;
    private final GameAssetManager assets = new GameAssetManager();

    GameActivity(GamePackageInfo installed) {
        packageManager = new GamePackageManager(installed);
    }

    public GamePackageManager getPackageManager() {
        return packageManager;
    }

    public GameAssetManager getAssets() {
        return assets;
    }
}
