package com.corvel.sdkdouble;

import java.util.List;

/** The little JSON the double writes: strings and arrays of them. */
final class Json {
    private Json() {}

    /** A JSON string, or null. */
    static String quote(String text) {
        StringBuilder json = new StringBuilder();
        append(json, text);
        return json.toString();
    }

    /** A JSON array of arrays of strings. */
    static String table(List<List<String>> rows) {
        StringBuilder json = new StringBuilder("[");
        for (int i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                json.append(',');
            }
            json.append('[');
            List<String> row = rows.get(i);
            for (int j = 0; j < row.size(); ++j) {
                if (j > 0) {
                    json.append(',');
                }
                append(json, row.get(j));
            }
            json.append(']');
        }
        return json.append(']').toString();
    }

    static void append(StringBuilder json, String text) {
        if (text == null) {
            json.append("null");
            return;
        }
        json.append('"');
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            switch (c) {
                case '"' -> json.append("\\\"");
                case '\\' -> json.append("\\\\");
                default -> {
                    if (c < 0x20) {
                        json.append(String.format("\\u%04x", (int) c));
                    } else {
                        json.append(c);
                    }
                }
            }
        }
        json.append('"');
    }
}
