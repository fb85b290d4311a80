#pragma once
// The texts an edition shows: page titles, tree nodes, menu and toolbar
// texts, list headings, dialog labels, message texts and captions. Filled
// once at start-up by LoadUiTexts() from the edition's text set
// (EditionProfile::uiTexts); every window and message reads it by member
// name. Members an edition's set does not name stay empty.
#include <QList>
#include <QString>
#include <span>

#include "catalogue/CatalogueTables.h"

struct UiTextSet;

class UiTextTable
{
public:
    // Fills the texts of an edition's set for the language: "中文" or
    // "Chinese" select the Chinese texts, "英文" or "English" the English
    // ones; any other text selects English, so the program never shows an
    // empty interface. A set without Chinese texts fills English ones, page
    // titles included.
    void LoadUiTexts(const UiTextSet& set, const QString& language);

    // The member a text row names: a single text (index -1) or an entry of
    // an array; nullptr for a name or index the table does not have.
    const QString* Find(const char* member, int index) const;

    // True for the two language texts that select Chinese.
    static bool IsChinese(const QString& language);

    // Group page titles
    QString m_strTitleP00;
    QString m_strTitleP01;
    QString m_strTitleP02;
    QString m_strTitleP03;
    QString m_strTitleP04;
    QString m_strTitleP05;
    QString m_strTitleP06;
    QString m_strTitleP07;
    QString m_strTitleP08;
    QString m_strTitleP09;
    QString m_strTitleP10;
    QString m_strTitleP11;
    QString m_strTitleP12;
    QString m_strTitleP13;
    QString m_strTitleP14;
    QString m_strTitleP15;
    QString m_strTitleP16;
    QString m_strTitleP17;
    QString m_strTitleP18;

    // Block-diagram page titles
    QString m_strTitleBlock01;
    QString m_strTitleBlock02;
    QString m_strTitleBlock03;
    QString m_strTitleBlock07;
    QString m_strTitleBlock08;
    QString m_strTitleBlock09;
    QString m_strTitleBlock13;
    QString m_strTitleBlock15;
    QString m_strTitleBlock16;
    QString m_strTitleBlock17;
    QString m_strTitleBlock18;

    // Block-diagram picture captions
    QString m_strCaption1A;
    QString m_strCaption1B;
    QString m_strCaption1C;
    QString m_strCaption2A;
    QString m_strCaption2B;
    QString m_strCaption2C;
    QString m_strCaption3;
    QString m_strCaption7A;
    QString m_strCaption7B;
    QString m_strCaption7C;
    QString m_strCaption8;
    QString m_strCaption9A;
    QString m_strCaption9B;
    QString m_strCaption9C;
    QString m_strCaption13;
    QString m_strCaption15;
    QString m_strCaption16A;
    QString m_strCaption16B;
    QString m_strCaption17A;
    QString m_strCaption17B;
    QString m_strCaption17C;
    QString m_strCaption17D;
    QString m_strCaption18;

    QString m_strTitleMonitor;
    QString m_strTitleControl;

    // Navigation-tree roots
    QString m_strTreeRoot;
    QString m_strTreeParams;
    QString m_strTreeBlocks;
    QString m_strTreeMonitor;

    QString m_strColumn[9];
    QString m_strCommand[9];
    QString m_strTabMenu[2];
    QString m_strMenuBar[4];
    QString m_strMenuItem[12];
    QString m_strAboutText[4];
    QString m_strComSetText[16];
    QString m_strEditText[7];
    QString m_strPasswordText[3];
    QString m_strTestText[5];
    QString m_strSelParamText[7];
    QString m_strControlText[15];
    QString m_strMonitorText[5];

    // Message-box captions, messages, status-bar texts, file-dialog titles
    QString m_strCapInfo;
    QString m_strCapWarning;
    QString m_strCapCommLost;
    QString m_strMsgMinIs;
    QString m_strMsgMaxIs;
    QString m_strFaultIs;
    QString m_strNoFault;
    QString m_strMsgModifyOk;
    QString m_strStateOffline;
    QString m_strStateOnline;
    QString m_strStateNormal;
    QString m_strTime;
    QString m_strMsgDriveMismatch;
    QString m_strMsgConfirmChange;
    QString m_strMsgReadOnly;
    QString m_strMsgNotOnline;
    QString m_strMsgNotOffline;
    QString m_strMsgDriveRunning;
    QString m_strMsgSelectChild;
    QString m_strMsgWrongPassword;
    QString m_strDlgTitleUpload;
    QString m_strDlgTitleDownload;
    QString m_strMsgSaveOk;
    QString m_strMsgResetOk;
    QString m_strMsgResetFailed;
    QString m_strMsgNoFaultToReset;
    QString m_strMsgDownloadRange;
    QString m_strMsgModifyFailed;
    QString m_strMsgDownloadOk;
    QString m_strMsgCheckHighMode;
    QString m_strMsgCheckHighModeFile;
    QString m_strMsgOfflineSaveOk;
    QString m_strMsgOfflineOpenOk;
    QString m_strMsgFileMissing;
    QString m_strMsgUploadOk;
    QString m_strMsgFaultNoDownload;
    QString m_strMsgConnectFailed;
    QString m_strMsgReconnect;
    QString m_strMsgCloseSaveDrive;
    QString m_strMsgCloseSaveFile;
    QString m_strMsgFaultCode;
    QString m_strMsgUnmaskedFaultCode;
    QString m_strDlgTitleOfflineOpen;
    QString m_strDlgTitleOfflineSave;
    // File names of help documents (compact edition; no command opens them)
    QString m_strManualFile1;
    QString m_strManualFile2;
    QString m_strManualFile3;
    QString m_strManualFile4;
    QString m_strMsgNotNumber;
    QString m_strMsgNoOption;
    QString m_strMsgRegisterRange;

    // Texts of the checks on parameter files and the serial port
    QString m_strMsgFileWriteFailed;
    QString m_strMsgDownloadFileInvalid;
    QString m_strMsgFileLineCount;
    QString m_strMsgFileLineCode;
    QString m_strMsgFileLineValue;
    QString m_strMsgFileDownloadRefuses;
    QString m_strMsgFileUnreadable;
    QString m_strMsgFileTooLarge;
    QString m_strMsgOfflineFileInvalid;
    QString m_strMsgFileNoParams;
    QString m_strMsgFileLineNotNumber;
    QString m_strMsgPortOpenFailed;
    QString m_strMsgWaitFirstPoll;
    QString m_strMsgCloseSaveTimeout;
    QString m_strMsgCloseSaveRefused;
    // A download cut short, and closing while a download runs
    QString m_strMsgDownloadCutShort;
    QString m_strMsgDownloadLinesHeld;
    QString m_strMsgDownloadNoLineHeld;
    QString m_strMsgDownloadBlockOnLine;
    QString m_strMsgDownloadBlockRefused;
    QString m_strMsgDownloadRestNotWritten;
    QString m_strMsgDownloadApplyNotConfirmed;
    QString m_strMsgDownloadApplyRefused;
    QString m_strMsgDownloadUnwrittenLines;
    QString m_strMsgDownloadLines;
    QString m_strMsgDownloadLine;
    QString m_strMsgCloseWaitsForDownload;

private:
    QString* Slot(const char* member, int index);
};

// One edition's texts as compiled data. Each row of a text table names a
// member (column 0) and, for an array, its index (column 1, empty for a
// single text), then gives the text in each of the edition's languages;
// "\r" and "\n" in a text stand for a line break. The page titles are
// group names of a catalogue menu table.
struct UiTextSet
{
    struct Title
    {
        QString UiTextTable::*member;
        int menuRow;
    };

    QList<ConstTable> texts;
    int englishColumn = 2;
    // -1: the set has English texts only, which it shows for every language.
    int chineseColumn = -1;
    // The menu table that names the pages, and which of its rows names
    // which page.
    ConstTable menu;
    std::span<const Title> titles;
    // Texts made from others once the rest is filled (nullptr: none).
    void (*derive)(UiTextTable& table, bool chinese) = nullptr;
};
