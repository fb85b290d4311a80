#pragma once
// The parameter text file: one line per parameter, "code\t\tvalue\t\tname
// padded to 35 bytes\t\trange", in GBK, each line ending CR CR LF, as these
// files have always been written. Readers take the value of line k for the
// parameter with running number k; they accept CR CR LF, CR LF or LF line
// ends and GBK, UTF-8 or, with a byte-order mark, UTF-16 text, and split the
// lines as the edition's rules say.
#include <QByteArray>
#include <QList>
#include <QString>

#include "engine/ParamFileRules.h"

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
    // The largest file the readers take: far above any parameter file (the
    // largest version has 505 lines, about 52 KB), so that nothing else is
    // read into memory or blocks the window.
    static constexpr qint64 MAX_FILE_BYTES = 1024 * 1024;
    // At most as many lines as the readers have slots.
    static constexpr int MAX_LINES = 2000;

    enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };

    // The file's bytes for these lines.
    static QByteArray Format(const QList<ParamFileLine>& lines);
    // Writes the file; false with a reason when it cannot be written whole.
    static bool Write(const QString& path, const QList<ParamFileLine>& lines, QString* error);

    // The fields of one line (without its line end) as the rules split it:
    // code and value, and the name and range behind them where they stand.
    static ParamFileLine SplitLine(const QString& row, const ParamFileRules& rules);
    // The fields of every line, in order.
    static QList<ParamFileLine> Parse(const QByteArray& bytes, const ParamFileRules& rules);
    // Reads the file. A file that is missing, not a plain file, cannot be
    // opened or read, or is larger than MAX_FILE_BYTES or MAX_LINES gives
    // no lines; error then holds the system's reason, where it gives one.
    static ReadStatus Read(const QString& path, QList<ParamFileLine>* lines, QString* error,
                           const ParamFileRules& rules);
};
