#include "ParamTextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QByteArray toGbk(const QString& text)
{
    QStringEncoder gbk("GB18030");
    return gbk.encode(text);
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

QList<ParamFileLine> ParamTextFile::Parse(const QByteArray& input)
{
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder probe(QStringDecoder::Utf8);
    QString text = probe.decode(bytes);
    if (probe.hasError()) {
        QStringDecoder gbk("GB18030");
        text = gbk.decode(bytes);
    }
    QList<ParamFileLine> out;
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();  // text after the last line end
    for (QString row : rows) {
        while (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        ParamFileLine line;
        const int tab = row.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            line.code = row.left(tab);
            QString rest = row.mid(tab + 1);
            int start = 0;
            while (start < rest.size() && rest[start].isSpace())
                ++start;
            rest = rest.mid(start);
            const int next = rest.indexOf(QLatin1Char('\t'));
            // a value that no TAB follows reads as empty
            line.value = next >= 0 ? rest.left(next) : QString();
            if (next >= 0) {
                const QStringList fields = rest.mid(next).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
                if (!fields.isEmpty())
                    line.name = fields.value(0).trimmed();
                if (fields.size() > 1)
                    line.range = fields.value(1);
            }
        } else {
            line.code = row;
        }
        out.append(line);
    }
    return out;
}

bool ParamTextFile::Read(const QString& path, QList<ParamFileLine>* lines, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *lines = Parse(bytes);
    return true;
}
