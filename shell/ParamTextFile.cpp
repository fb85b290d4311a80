#include "shell/ParamTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace {

QByteArray toGbk(const QString& text)
{
    QStringEncoder gbk("GB18030");
    return gbk.encode(text);
}

// The file's text, the encoding decided on the whole content: UTF-16 or
// UTF-32 where a byte-order mark says so (as a spreadsheet saves "Unicode
// text"), or where the first character, the P of the first code, shows it;
// UTF-8 with its mark, or valid from end to end; else GBK.
QString decodeText(const QByteArray& bytes)
{
    if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes, u'P')) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GB18030");
    return gbk.decode(bytes);
}

// The fields of every line of a text.
QList<ParamFileLine> parseText(const QString& text, const ParamFileRules& rules)
{
    QList<ParamFileLine> out;
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();  // text after the last line end
    for (QString row : rows) {
        while (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        out.append(ParamTextFile::SplitLine(row, rules));
    }
    return out;
}

} // namespace

QByteArray ParamTextFile::Format(const QList<ParamFileLine>& lines)
{
    QByteArray out;
    for (const ParamFileLine& line : lines) {
        QByteArray name = toGbk(line.name);
        if (name.size() < 35)
            name.append(QByteArray(35 - name.size(), ' '));
        out += toGbk(line.code) + "\t\t" + toGbk(line.value) + "\t\t" + name + "\t\t" + toGbk(line.range) +
               "\r\r\n";
    }
    return out;
}

bool ParamTextFile::Write(const QString& path, const QList<ParamFileLine>& lines, QString* error)
{
    const QByteArray bytes = Format(lines);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

ParamFileLine ParamTextFile::SplitLine(const QString& row, const ParamFileRules& rules)
{
    const bool doubleTab = rules.split == ParamFileRules::FieldSplit::DoubleTab;
    const QString separator = doubleTab ? QStringLiteral("\t\t") : QStringLiteral("\t");
    ParamFileLine line;
    const int end = row.indexOf(separator);
    if (end < 0) {
        if (!doubleTab)
            line.code = row;
        return line;
    }
    line.code = row.left(end);
    QString rest = row.mid(end + separator.size());
    // Fields ending at two TABs skip blanks and TABs only, at one TAB any
    // white space.
    auto leading = [doubleTab](QChar c) {
        return doubleTab ? c == QLatin1Char(' ') || c == QLatin1Char('\t') : c.isSpace();
    };
    int start = 0;
    while (start < rest.size() && leading(rest[start]))
        ++start;
    rest = rest.mid(start);
    const int next = rest.indexOf(separator);
    // a value that no separator follows reads as empty
    if (next < 0)
        return line;
    line.value = rest.left(next);
    const QStringList fields = rest.mid(next).split(separator, Qt::SkipEmptyParts);
    if (!fields.isEmpty())
        line.name = fields.value(0).trimmed();
    if (fields.size() > 1)
        line.range = fields.value(1);
    return line;
}

QList<ParamFileLine> ParamTextFile::Parse(const QByteArray& bytes, const ParamFileRules& rules)
{
    return parseText(decodeText(bytes), rules);
}

ParamTextFile::ReadStatus ParamTextFile::Read(const QString& path, QList<ParamFileLine>* lines, QString* error,
                                              const ParamFileRules& rules)
{
    lines->clear();
    const QFileInfo info(path);
    if (!info.exists())
        return ReadStatus::Missing;
    // A directory, a pipe or a device is no parameter file; a pipe would
    // block the window until someone writes into it.
    if (!info.isFile())
        return ReadStatus::Unreadable;
    // Refused before a byte is read.
    if (info.size() > MAX_FILE_BYTES)
        return ReadStatus::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QFileInfo::exists(path) ? ReadStatus::Unreadable : ReadStatus::Missing;
    }
    // The file may have grown since it was measured: never more is read.
    const QByteArray bytes = file.read(MAX_FILE_BYTES + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return ReadStatus::Unreadable;
    }
    if (bytes.size() > MAX_FILE_BYTES)
        return ReadStatus::TooLarge;
    const QString text = decodeText(bytes);
    const qsizetype lineCount = text.count(QLatin1Char('\n')) + (text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? 0 : 1);
    if (lineCount > MAX_LINES)
        return ReadStatus::TooLarge;
    *lines = parseText(text, rules);
    return ReadStatus::Ok;
}
