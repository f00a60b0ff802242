package com.corvel.bridge;

/** Answers for the packages installed on the device: here the game's own only. */
public final class GamePackageManager {
    /** Thrown for a package that is not installed. */
    public static final class NameNotFoundException extends Exception {
        private static final long serialVersionUID = 1L;

        NameNotFoundException(String packageName) {
            super(packageName);
        }
    }

    private final GamePackageInfo installed;

    GamePackageManager(GamePackageInfo installed) {
        this.installed = installed;
    }

    /** The information of an installed package; {@code flags} asks for nothing extra here. */
    public GamePackageInfo getPackageInfo(String packageName, int flags) throws NameNotFoundException {
        if (!installed.packageName.equals(packageName)) {
            throw new NameNotFoundException(packageName);
        }
        return installed;
    }
}
