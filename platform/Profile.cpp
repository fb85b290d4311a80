#include "platform/Profile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <limits>

namespace {

struct Line
{
    QByteArray raw;  // the line's bytes without its line end
    QString text;    // decoded
};

struct ProfileText
{
    QList<Line> lines;
    bool utf8 = true;        // decoded as UTF-8 (else GBK)
    bool hasNonAscii = false;
    bool endsWithNewline = true;
};

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = probe.decode(bytes);
    Q_UNUSED(decoded);
    return !probe.hasError();
}

// The length of a UTF-8 character cut off at the very end of bytes: one to
// three bytes that begin a well-formed UTF-8 sequence (lead byte and the
// second byte's range as UTF-8 allows them) and stop before it is complete.
// 0 when the end is anything else.
qsizetype cutUtf8Tail(const QByteArray& bytes)
{
    auto byteAt = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    auto isContinuation = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
    qsizetype lead = bytes.size() - 1;
    while (lead >= 0 && lead > bytes.size() - 4 && isContinuation(byteAt(lead)))
        --lead;
    if (lead < 0 || isContinuation(byteAt(lead)))
        return 0;
    const unsigned char first = byteAt(lead);
    const qsizetype length = first >= 0xC2 && first <= 0xDF   ? 2
                             : first >= 0xE0 && first <= 0xEF ? 3
                             : first >= 0xF0 && first <= 0xF4 ? 4
                                                              : 0;
    const qsizetype present = bytes.size() - lead;
    if (length == 0 || present >= length)
        return 0;
    if (present >= 2) {
        // The second byte's range: no overlong form, no surrogate, nothing
        // above U+10FFFF.
        const unsigned char second = byteAt(lead + 1);
        const unsigned char low = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
        if (second < low || second > high)
            return 0;
    }
    return present;
}

// Whether UTF-8 text holds a character of three or four bytes (every Chinese
// character is one). GBK text almost never forms one, while its two-byte
// characters often look like two-byte UTF-8 ones.
bool hasLongUtf8Character(const QByteArray& utf8)
{
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0xE0)
            return true;
    return false;
}

// The encoding of a profile file, decided on its whole content, the same
// way for reading and for writing: UTF-8 when it is UTF-8 from end to end,
// or when it is UTF-8 with Chinese (or other three- and four-byte) text up
// to one character cut off at its very end, the cut character dropped
// (cutBytes); else GBK, the files' long-standing encoding. A file whose only
// non-ASCII bytes are such a cut end stays GBK: a GBK character or a GBK lead
// byte at the end looks the same.
struct ProfileEncoding
{
    bool utf8 = true;
    qsizetype cutBytes = 0;  // bytes of a cut character at the end, to drop
};

ProfileEncoding profileEncoding(const QByteArray& data)
{
    ProfileEncoding e;
    if (isAscii(data) || isUtf8(data))
        return e;
    const qsizetype cut = cutUtf8Tail(data);
    if (cut > 0) {
        const QByteArray body = data.first(data.size() - cut);
        if (hasLongUtf8Character(body) && isUtf8(body)) {
            e.cutBytes = cut;
            return e;
        }
    }
    e.utf8 = false;
    return e;
}

QString decode(const QByteArray& bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder gbk("GB18030");
    return gbk.decode(bytes);
}

bool readProfile(const QString& fileName, ProfileText* out)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const ProfileEncoding encoding = profileEncoding(data);
    data.chop(encoding.cutBytes);
    out->utf8 = encoding.utf8;
    out->hasNonAscii = !isAscii(data);
    out->endsWithNewline = data.isEmpty() || data.endsWith('\n');
    const QList<QByteArray> parts = data.split('\n');
    for (int i = 0; i < parts.size(); ++i) {
        QByteArray raw = parts[i];
        if (i == parts.size() - 1 && raw.isEmpty())
            break;  // text after the last line end
        while (raw.endsWith('\r'))
            raw.chop(1);
        out->lines.append(Line{raw, decode(raw, out->utf8)});
    }
    return true;
}

// Section name of a "[name]" line, or a null string for any other line.
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const int close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool splitKey(const QString& line, QString* key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Index of the section's header line, or -1.
int findSection(const ProfileText& p, const QString& section)
{
    for (int i = 0; i < p.lines.size(); ++i) {
        const QString name = sectionName(p.lines[i].text);
        if (!name.isNull() && sameName(name, section))
            return i;
    }
    return -1;
}

// Index of the key's line in the section that starts at header, or -1;
// *end receives the index one past the section's last line.
int findKey(const ProfileText& p, int header, const QString& key, int* end)
{
    int i = header + 1;
    int found = -1;
    for (; i < p.lines.size(); ++i) {
        if (!sectionName(p.lines[i].text).isNull())
            break;
        QString k, v;
        if (found < 0 && splitKey(p.lines[i].text, &k, &v) && sameName(k, key))
            found = i;
    }
    if (end)
        *end = i;
    return found;
}

// The integer at the start of a value: blanks, an optional sign, then
// decimal digits or 0x and hex digits.
struct LeadingInt
{
    int value = 0;        // 0 without digits
    int digits = 0;       // digits read
    qsizetype end = 0;    // index after the last character read
    bool inRange = true;  // the number fits an int
};

LeadingInt parseLeadingInt(const QString& text)
{
    LeadingInt n;
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i + 2 < text.size() && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))
        && QStringLiteral("0123456789abcdefABCDEF").contains(text[i + 2])) {
        base = 16;
        i += 2;
    }
    // The magnitude stops growing once it is past any int: the rest of the
    // digits are still read, the number is out of range.
    constexpr qint64 limit = qint64(1) << 32;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(text[i].toLower());
        if (digit < 0 || digit >= base)
            break;
        ++n.digits;
        if (magnitude < limit)
            magnitude = magnitude * base + digit;
    }
    n.end = i;
    const qint64 v = negative ? -magnitude : magnitude;
    n.inRange = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    n.value = n.inRange ? static_cast<int>(v) : 0;
    return n;
}

} // namespace

QString Profile::GetPrivateProfileString(const QString& section, const QString& key,
                                         const QString& defaultValue, const QString& fileName,
                                         int maxChars)
{
    ProfileText p;
    QString result = defaultValue.trimmed();
    if (readProfile(fileName, &p)) {
        const int header = findSection(p, section);
        if (header >= 0) {
            const int at = findKey(p, header, key, nullptr);
            if (at >= 0) {
                QString k;
                splitKey(p.lines[at].text, &k, &result);
                if (result.size() >= 2) {
                    const QChar q = result.front();
                    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && result.back() == q)
                        result = result.mid(1, result.size() - 2);
                }
            }
        }
    }
    if (maxChars >= 0 && result.size() > maxChars)
        result.truncate(maxChars);
    return result;
}

int Profile::GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                                  const QString& fileName)
{
    const QString value = GetPrivateProfileString(section, key, QString(), fileName);
    if (value.isEmpty())
        return defaultValue;
    const LeadingInt n = parseLeadingInt(value);
    return n.inRange ? n.value : defaultValue;
}

Profile::StoredInt Profile::ReadPrivateProfileInt(const QString& section, const QString& key, const QString& fileName)
{
    StoredInt stored;
    stored.text = GetPrivateProfileString(section, key, QString(), fileName);
    if (stored.text.isEmpty())
        return stored;
    const LeadingInt n = parseLeadingInt(stored.text);
    if (n.digits == 0 || n.end != stored.text.size())
        stored.status = StoredInt::NotANumber;
    else if (!n.inRange)
        stored.status = StoredInt::OutOfRange;
    else {
        stored.status = StoredInt::Number;
        stored.value = n.value;
    }
    return stored;
}

bool Profile::WritePrivateProfileString(const QString& section, const QString& key,
                                        const QString& value, const QString& fileName,
                                        QString* error)
{
    ProfileText p;
    const QFileInfo info(fileName);
    if (info.exists()) {
        // A read-only file stays read-only for every user, as on Windows.
        const bool readOnly = !(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable();
        if (readOnly || !readProfile(fileName, &p)) {
            if (error)
                *error = QStringLiteral("%1: the file is read-only or cannot be read").arg(fileName);
            return false;
        }
    }

    // New text in the file's own encoding: UTF-8 where the file already is
    // UTF-8 with non-ASCII text, else GBK, the files' long-standing encoding.
    const bool utf8 = p.hasNonAscii && p.utf8;
    auto encode = [utf8](const QString& s) {
        if (utf8)
            return s.toUtf8();
        QStringEncoder gbk("GB18030");
        return QByteArray(gbk.encode(s));
    };
    const QByteArray entry = encode(key.trimmed()) + '=' + encode(value);

    int header = findSection(p, section);
    if (header < 0) {
        p.lines.append(Line{"[" + encode(section.trimmed()) + "]", QString()});
        p.lines.append(Line{entry, QString()});
    } else {
        int end = 0;
        const int at = findKey(p, header, key, &end);
        if (at >= 0) {
            const QByteArray raw = p.lines[at].raw;
            const int eq = raw.indexOf('=');
            p.lines[at].raw = raw.left(eq).trimmed() + '=' + encode(value);
        } else {
            // after the section's last non-blank line
            int insertAt = end;
            while (insertAt > header + 1 && p.lines[insertAt - 1].raw.trimmed().isEmpty())
                --insertAt;
            p.lines.insert(insertAt, Line{entry, QString()});
        }
    }

    QByteArray out;
    for (const Line& line : p.lines)
        out += line.raw + "\r\n";

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
