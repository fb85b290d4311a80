#pragma once
// How an edition lays out and reads its parameter files: which groups a file
// holds, how a reader splits a line into code and value, and the values a
// download reads in place of others. The shared file commands follow the
// rules of the running edition; each edition states its own in its profile,
// and there are no rules without an edition.
#include <QList>
#include <QString>

struct ParamFileRules
{
    // How a reader splits a line into its code and its value.
    enum class FieldSplit
    {
        // Fields end at a TAB: the code is the text before the first TAB
        // (the whole line when it has none); the value starts after the white
        // space that follows and ends at the next TAB.
        Tab,
        // Fields end at two TABs: the code is the text before the first
        // "\t\t"; the value starts after the blanks and TABs that follow and
        // ends at the next "\t\t". A line without "\t\t" has neither.
        DoubleTab,
    };

    // On the line of this code, the value text `from`, exactly as it
    // stands, is read as `to`.
    struct ValueReplacement
    {
        QString code;
        QString from;
        QString to;
    };

    ParamFileRules(int lastGroup, FieldSplit split, QList<ValueReplacement> downloadReplacements)
        : lastGroup(lastGroup)
        , split(split)
        , downloadReplacements(std::move(downloadReplacements))
    {
    }

    // The file holds the rows of the loaded groups up to this group number.
    // The groups count their running numbers in ascending order, so the
    // file's line k is still the parameter with running number k.
    int lastGroup;
    FieldSplit split;
    // Applied to a download's lines as they are read, before their check.
    QList<ValueReplacement> downloadReplacements;

    bool HoldsGroup(int group) const { return group <= lastGroup; }
    // The value a download takes from the line of this code.
    QString DownloadValue(const QString& code, const QString& value) const;
};
