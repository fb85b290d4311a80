#pragma once
// Private-profile (INI) files, read and written in their long-standing form:
// "[section]" lines and "key=value" lines, section and key names matched
// without regard to case, blanks around names and values ignored, CR LF line
// ends. Values are read from UTF-8 or GBK files alike, the encoding decided
// on the whole content, the same way for reading and writing: UTF-8 from end
// to end, or UTF-8 with Chinese text up to a character cut off at the very
// end (the cut character is dropped, and a write leaves it out), is UTF-8;
// anything else is GBK. Lines that a write does not touch keep their bytes.
#include <QString>

class Profile
{
public:
    // The value of key in section, or defaultValue when the file, the section
    // or the key is missing. At most maxChars characters are returned
    // (a buffer of maxChars + 1 in the original); a value in matching quotes
    // comes without them.
    static QString GetPrivateProfileString(const QString& section, const QString& key,
                                           const QString& defaultValue, const QString& fileName,
                                           int maxChars = 65535);

    // The leading integer of the value (optional sign, decimal or 0x hex);
    // defaultValue when the key is missing or its value is empty, and when
    // the number lies outside the range of int (it is never wrapped).
    static int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                                    const QString& fileName);

    // An integer setting as it is stored, for readers that tell the user
    // about a value they cannot use: the whole value must be one integer
    // (optional sign, decimal or 0x hex) within the range of int.
    struct StoredInt
    {
        enum Status { Missing, Number, NotANumber, OutOfRange };
        Status status = Missing;  // Missing: no key, or an empty value
        int value = 0;            // the number when status is Number
        QString text;             // the stored text
    };
    static StoredInt ReadPrivateProfileInt(const QString& section, const QString& key, const QString& fileName);

    // Sets key in section, creating file, section or key as needed.
    // Returns false (with a reason in *error) when the file cannot be written;
    // the file is then unchanged.
    static bool WritePrivateProfileString(const QString& section, const QString& key,
                                          const QString& value, const QString& fileName,
                                          QString* error = nullptr);
};
