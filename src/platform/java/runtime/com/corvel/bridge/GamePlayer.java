package com.corvel.bridge;

/**
 * The engine's player on the Java side: it holds the activity the game runs
 * in, which native code reads for the package's information. Off the phone
 * the host (or a test) starts the activity itself.
 */
public final class GamePlayer {
    /** The running activity, or null while there is none. */
    public static volatile GameActivity currentActivity;

    private GamePlayer() {}

    /** Makes an activity of the given installed package the running one. */
    public static void startActivity(String packageName, int versionCode) {
        currentActivity = new GameActivity(new GamePackageInfo(packageName, versionCode));
    }

    /** Leaves the player without a running activity. */
    public static void stopActivity() {
        currentActivity = null;
    }
}
