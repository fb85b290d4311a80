#pragma once
// The parameter text file: one line per parameter, "code\t\tvalue\t\tname
// padded to 35 bytes\t\trange", in GBK, each line ending CR CR LF as the
// Windows program writes it. Readers take the value of line k for the
// parameter with running number k; they accept CR CR LF, CR LF or LF line
// ends and GBK or UTF-8 text.
#include <QByteArray>
#include <QList>
#include <QString>

struct ParamFileLine
{
    QString code;
    QString value;
    QString name;
    QString range;
};

class ParamTextFile
{
public:
    // The file's bytes for these lines.
    static QByteArray Format(const QList<ParamFileLine>& lines);
    // Writes the file; false with a reason when it cannot be written whole.
    static bool Write(const QString& path, const QList<ParamFileLine>& lines, QString* error);

    // The code and value fields of every line, in order.
    static QList<ParamFileLine> Parse(const QByteArray& bytes);
    // Reads the file; false with a reason when it cannot be read.
    static bool Read(const QString& path, QList<ParamFileLine>* lines, QString* error);
};
