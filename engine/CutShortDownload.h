#pragma once
// How far a download got when it ended before its end (the link was lost or
// ended, or the drive refused a block): the lines of the parameter file the
// drive confirmed, and the block that was on its way, or refused, when it
// stopped. Line k + 1 of a parameter file is the parameter with running
// number k; a write block spans consecutive running numbers, and the blocks
// go out in the order of the file.
#include <QString>

class UiTextTable;

// Lines of a parameter file, numbered from 1 as the user counts them, with
// the parameter codes at both ends.
struct FileLineRange
{
    int nFirst = 0;  // 0: no lines
    int nLast = 0;
    QString strFirstCode;
    QString strLastCode;

    bool IsEmpty() const { return nFirst < 1; }
    // "lines 3 to 17 (P00.03 to P00.17)", "line 3 (P00.03)".
    QString Describe(const UiTextTable& texts) const;
};

struct CutShortDownload
{
    int nBlocks = 0;           // write blocks of the download; 0: no download was cut short
    int nBlocksConfirmed = 0;  // blocks the drive confirmed, from the first on
    FileLineRange confirmed;   // the lines those blocks span
    // The block on its way when the download stopped; empty when every
    // block was confirmed and the apply step was under way.
    FileLineRange pending;
    bool bRefused = false;     // the drive refused the pending block (or the apply word)

    bool IsCutShort() const { return nBlocks > 0; }
    // What the user learns of it, one sentence a line, in the texts'
    // language: that the download did not finish and nothing was saved,
    // the lines the drive holds, the block that may or may not have
    // reached it (or that it refused), and what was not written.
    QString Describe(const UiTextTable& texts) const;
};
