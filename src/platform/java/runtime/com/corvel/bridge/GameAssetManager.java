package com.corvel.bridge;

/**
 * The activity's asset manager. Native code binds its own reader of the
 * package's files to it; the Java side reads nothing through it here.
 */
public final class GameAssetManager {
    GameAssetManager() {}
}
