#pragma once
// How the lines of a parameter file are taken for the loaded user version,
// the same for every command that reads or checks a file: the file holds one
// line for each row of the groups the edition's files hold, line k carrying
// the code of the row with running number k; a value is one number as a
// whole (blanks around it aside); it goes back to the raw register value in
// the form that made its display text (its unit, or for a row whose form
// follows a selector, the form the selector's value in the same file gives
// it); and a value the download writes keeps that form's limits and fits
// the register. The problems found are named line by line in the edition's
// texts.
#include <QList>
#include <QString>
#include <QStringList>

class ParameterTables;
class UiTextTable;
struct ParamFileLine;
struct ParamFileRules;

class ParamFileCheck
{
public:
    // Most problems one refusal names.
    static constexpr int MAX_NAMED_PROBLEMS = 8;

    // tables: the loaded version; highSpeed: values stand in the units of
    // the high-speed set; written: by running number, the rows a download
    // writes (a file's other lines are checked for their code only).
    ParamFileCheck(const ParameterTables& tables, const ParamFileRules& rules, const UiTextTable& texts,
                   bool highSpeed, QList<bool> written);

    // Lines a file of the loaded version holds.
    int Rows() const { return m_nRows; }

    // What keeps these lines from being downloaded: the number of lines,
    // every line's code, and every value the download writes. Empty when
    // nothing does. The lines as the download reads them (see DownloadLines).
    QStringList DownloadProblems(const QList<ParamFileLine>& lines) const;
    // What keeps these lines from being opened offline, where every value
    // is shown: the number of lines, every line's code and every value's
    // number. Empty when nothing does.
    QStringList OfflineProblems(const QList<ParamFileLine>& lines) const;
    // The lines as a download reads them: the edition's replacement values
    // in place of the values they replace.
    QList<ParamFileLine> DownloadLines(QList<ParamFileLine> lines) const;

    // The raw register value of line k's value as "%d" text, in the form
    // that made it; values holds the value of every line (the selectors'
    // among them). Empty for a line beyond the loaded rows and for a value
    // that is no number or does not fit the register.
    QString RawText(int k, const QString* values, int valueCount) const;

private:
    // Problems common to both readers: the number of lines, and the code of
    // every line; lineOk is asked for each line whose code is right.
    template <typename LineCheck>
    QStringList Problems(const QList<ParamFileLine>& lines, LineCheck lineOk) const;

    const ParameterTables& m_tables;
    const ParamFileRules& m_rules;
    const UiTextTable& m_texts;
    const QString* m_table;  // the whole-catalogue rows of the speed set in use
    QList<bool> m_written;
    int m_nRows = 0;
};
