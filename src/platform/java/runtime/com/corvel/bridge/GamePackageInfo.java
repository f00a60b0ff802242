package com.corvel.bridge;

/** What the device knows of one installed package. */
public final class GamePackageInfo {
    public final String packageName;
    public final int versionCode;

    GamePackageInfo(String packageName, int versionCode) {
        this.packageName = packageName;
        this.versionCode = versionCode;
    }
}
