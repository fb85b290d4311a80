// The compact edition's group pages and edit dialog on its own catalogue:
// five pages that list every row of their group, follow the speed set in
// every handler and know no selector rows; the edit dialog's option lists,
// limits, read-only rows, the confirmation of the drive's link parameters
// and the writes it posts online.
#include "tests/views/CompactViewsFixture.h"

namespace {

// A page shows the rows of the version's catalogue, no more and no fewer;
// groups the edition has no page for open nothing.
TEST_F(CompactViews, EachGroupPageListsTheRowsOfItsUserVersion)
{
    const struct {
        const char* version;
        int rows[5];  // P01 to P05
    } cases[] = {
        {"V2.04", {26, 33, 27, 45, 27}},
        {"V2.03", {26, 23, 26, 16, 25}},
        {"V2.02", {26, 23, 22, 16, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TearDown();
        load(QString::fromLatin1(c.version));
        for (int g = 1; g <= 5; ++g) {
            SCOPED_TRACE(g);
            CListViewMenu* page = open(g);
            ASSERT_NE(page, nullptr);
            CMyCtrlList* list = page->GetListCtrl();
            ASSERT_EQ(list->rowCount(), c.rows[g - 1]);
            const QString* work = tables().workN(g);
            const int last = c.rows[g - 1] - 1;
            for (int r : {0, last}) {
                EXPECT_EQ(list->GetItemText(r, 0), ParamCell(work, r, PCOL_CODE));
                EXPECT_EQ(list->GetItemText(r, 1), ParamCell(work, r, PCOL_NAME));
                EXPECT_EQ(list->GetItemText(r, 2), ParamCell(work, r, PCOL_DEFAULT));
                // Before the first poll the value column shows the default.
                EXPECT_EQ(list->GetItemText(r, 3), ParamCell(work, r, PCOL_DEFAULT));
                EXPECT_EQ(list->GetItemText(r, 4), ParamCell(work, r, PCOL_UNIT));
                EXPECT_EQ(list->GetItemText(r, 5), ParamCell(work, r, PCOL_CHANGE_MODE));
                EXPECT_FALSE(page->IsRowChanged(r));
            }
            // English names whatever choose.ini named.
            EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("P0%1.01").arg(g));
        }
    }
    CMyCtrlList* list = pages.back()->GetListCtrl();
    QStringList headings;
    for (int c = 0; c < list->columnCount(); ++c)
        headings << list->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{"ID", "Description", "Default", "Value", "Mini", "Change mode"}));
    for (int g : {0, 6, 7, 8})
        EXPECT_EQ(open(g), nullptr) << g;
}

// The full edition's pages of P02 and P05 keep to the normal table in some
// handlers; every compact page takes the high-speed table in all of them,
// and no compact row is a selector row.
TEST_F(CompactViews, EveryPageFollowsTheHighSpeedSetInEveryHandler)
{
    load();
    for (int g = 1; g <= 5; ++g) {
        ParamCell(tables().workH(g), 0, PCOL_UNIT) = QStringLiteral("H");
        ParamCell(tables().workH(g), 0, PCOL_DEFAULT) = QStringLiteral("high");
        tables().display(g)[0] = QStringLiteral("high");
    }
    host.frame.m_bHighSpeed = 1;
    const EditionProfile& profile = engine->Profile();
    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE(g);
        CListViewMenu* page = open(g);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetListCtrl()->GetItemText(0, 4), QStringLiteral("H"));  // creation and refill
        EXPECT_FALSE(page->IsRowChanged(0));                                      // colour
        for (int r = 0; r < tables().rowCount(g); ++r)
            EXPECT_EQ(CListViewMenu::EditTable(profile, tables(), true, g, r), tables().workH(g)) << r;
        // Back to the normal set at the next refill.
        host.frame.m_bHighSpeed = 0;
        page->FillList();
        EXPECT_EQ(page->GetListCtrl()->GetItemText(0, 4), ParamCell(tables().workN(g), 0, PCOL_UNIT));
        EXPECT_TRUE(page->IsRowChanged(0));
        host.frame.m_bHighSpeed = 1;
    }
}

// The colour compares the texts: the same digits stay white, another text
// of the same number is light red.
TEST_F(CompactViews, ARowIsLightRedWhileItsValueTextDiffersFromTheDefault)
{
    load();
    CListViewMenu* page = open(2);
    const int r = rowOf(QStringLiteral("P02.07"));  // default 5.00
    const struct {
        const char* value;
        bool changed;
    } cases[] = {{"5.00", false}, {"5.0", true}, {"6.00", true}, {"", true}};
    for (const auto& c : cases) {
        tables().allDisplay()[seqOf(QStringLiteral("P02.07"))] = QString::fromLatin1(c.value);
        engine->RefreshViews();
        EXPECT_EQ(page->GetListCtrl()->GetItemText(r, 3), QString::fromLatin1(c.value));
        EXPECT_EQ(page->IsRowChanged(r), c.changed) << c.value;
    }
}

// Offline the dialog stores what the user chose and every open page shows
// it at once; what it refuses it names and stores nothing.
TEST_F(CompactViews, TheEditDialogStoresOfflineWhatItAcceptsAndRefusesTheRest)
{
    load();
    CListViewMenu* p02 = open(2);
    CListViewMenu* p04 = open(4);
    CListViewMenu* p05 = open(5);
    const struct {
        CListViewMenu* page;
        const char* code;
        const char* typed;    // nullptr: the option of index `option` is chosen
        int option;
        const char* display;  // what the page then shows (nullptr: unchanged)
        const char* raw;
        const char* box;      // the refusal, or nullptr
    } cases[] = {
        {p02, "P02.07", "-300", 0, "-300.00", "-30000", nullptr},
        {p02, "P02.07", "300.00", 0, "300.00", "30000", nullptr},
        {p02, "P02.07", "300.01", 0, nullptr, nullptr, "Maximum is 300.00"},
        {p02, "P02.07", "12.345", 0, "12.34", "1234", nullptr},
        {p02, "P02.04", "0.0009", 0, nullptr, nullptr, "Minimum is 0.001"},
        {p04, "P04.05", nullptr, 7, "7", "7", nullptr},
        {p04, "P04.03", nullptr, 6, "6", "6", nullptr},
        {p05, "P05.09", "12", 0, nullptr, nullptr,
         "This function code value can only be showed and can not be changed."},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        SCOPED_TRACE(testing::Message() << c.code << " " << (c.typed ? c.typed : "option"));
        ui.clear();
        const int seq = seqOf(code);
        const QString before = tables().allDisplay()[seq];
        ASSERT_TRUE(editRow(c.page, rowOf(code), [&](CDlgEditparam* dlg) {
            if (c.typed) {
                EXPECT_TRUE(dlg->m_editValue->isVisible());
                TypeValue(dlg, QString::fromLatin1(c.typed));
            } else {
                ASSERT_TRUE(dlg->m_comboOptions->isVisible());
                EXPECT_EQ(dlg->m_comboOptions->count(), CDlgEditparam::ParseRangeMax(dlg->m_strRange) + 1);
                dlg->m_comboOptions->setCurrentIndex(c.option);
            }
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
        }));
        if (c.box) {
            EXPECT_EQ(boxTexts(), QStringList{QString::fromLatin1(c.box)});
            EXPECT_EQ(tables().allDisplay()[seq], before);
            continue;
        }
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
        EXPECT_EQ(tables().allDisplay()[seq], QString::fromLatin1(c.display));
        EXPECT_EQ(tables().allRaw()[seq], QString::fromLatin1(c.raw));
        EXPECT_EQ(c.page->GetListCtrl()->GetItemText(rowOf(code), 3), QString::fromLatin1(c.display));
    }
    EXPECT_TRUE(engine->WaitingRequests().isEmpty());
}

// The drive's own link parameters P03.18 to P03.20 ask before they are
// written, online and offline; no other compact parameter does.
TEST_F(CompactViews, TheLinkParametersAskBeforeTheyAreWritten)
{
    load();
    CListViewMenu* page = open(3);
    const struct {
        const char* code;
        bool asks;
        const char* typed;  // or the option of the same index
        int raw;
    } cases[] = {
        {"P03.17", false, "3.0", 30}, {"P03.18", true, "2", 2}, {"P03.19", true, "2", 2},
        {"P03.20", true, "2", 2},     {"P03.21", false, "0", 0},
    };
    for (bool online : {false, true}) {
        host.frame.m_bOnline = online ? 1 : 0;
        for (const auto& c : cases) {
            for (int answer : {IDNO, IDYES}) {
                const QString code = QString::fromLatin1(c.code);
                SCOPED_TRACE(testing::Message() << c.code << (online ? " online" : " offline") << " answer " << answer);
                ui.clear();
                ui.setHandler([answer](const RecordedBox&) { return answer; });
                const int seq = seqOf(code);
                const QString kept = tables().allRaw()[seq];
                const int waiting = engine->WaitingRequestCount();
                ASSERT_TRUE(editRow(page, rowOf(code), [&](CDlgEditparam* dlg) {
                    if (dlg->m_bEnumerated)
                        dlg->m_comboOptions->setCurrentIndex(c.raw);
                    else
                        TypeValue(dlg, QString::fromLatin1(c.typed));
                    QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
                }));
                EXPECT_EQ(boxTexts().contains(host.texts.m_strMsgConfirmChange), c.asks);
                const bool written = !c.asks || answer == IDYES;
                if (online) {
                    // A write waits last in line (a second one of the same register takes its place).
                    const QList<EngineRequest>& w = engine->WaitingRequests();
                    const bool posted = !w.isEmpty() && w.last().nCode == REQ_WRITE_PARAM &&
                                        w.last().nRegister == CodeToRegister(code) && w.last().nValue == c.raw;
                    EXPECT_EQ(posted, written);
                    EXPECT_GE(engine->WaitingRequestCount(), waiting);
                } else {
                    EXPECT_EQ(tables().allRaw()[seq], written ? QString::number(c.raw) : kept);
                }
                tables().allRaw()[seq] = kept;
            }
        }
    }
    ui.setHandler(nullptr);
}

// A link parameter's value that a check refuses gets its refusal alone: no
// question, and nothing written or stored, online and offline.
TEST_F(CompactViews, ARefusedLinkParameterIsNotAskedAbout)
{
    load();
    CListViewMenu* page = open(3);
    const QString code = QStringLiteral("P03.18");
    const struct {
        const char* typed;
        QString box;
    } cases[] = {
        {"300", host.texts.m_strMsgMaxIs + QStringLiteral("247")},
        {".", host.texts.m_strMsgNotNumber},
    };
    // Whatever is asked is answered Yes: only a refusal may stop the write.
    ui.setHandler([](const RecordedBox&) { return int(IDYES); });
    for (bool online : {false, true}) {
        host.frame.m_bOnline = online ? 1 : 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.typed << (online ? " online" : " offline"));
            ui.clear();
            const int seq = seqOf(code);
            const QString kept = tables().allRaw()[seq];
            const int waiting = engine->WaitingRequestCount();
            ASSERT_TRUE(editRow(page, rowOf(code), [&](CDlgEditparam* dlg) {
                TypeValue(dlg, QString::fromLatin1(c.typed));
                QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
            }));
            EXPECT_EQ(boxTexts(), QStringList{c.box});
            EXPECT_EQ(engine->WaitingRequestCount(), waiting);
            EXPECT_EQ(tables().allRaw()[seq], kept);
        }
    }
    ui.setHandler(nullptr);
}

// Online the dialog posts the write with the parameter's register and the
// value in its step of the speed set in use; a negative value goes as its
// 16-bit two's complement. A terminal function selector posts the same
// write (the engine adds the apply step), and a measured value posts nothing.
TEST_F(CompactViews, OnlineTheDialogPostsTheScaledWrite)
{
    load();
    host.frame.m_bOnline = 1;
    const struct {
        const char* code;
        bool highSpeed;
        const char* typed;  // nullptr: option `option`
        int option;
        int value;          // -1: nothing posted
    } cases[] = {
        {"P02.07", false, "50", 0, 5000},
        {"P02.07", false, "-2.5", 0, 65286},
        {"P02.07", true, "1500.0", 0, 15000},
        {"P02.07", true, "-5", 0, 65486},
        {"P01.08", false, "12.5", 0, 125},
        {"P04.05", false, nullptr, 15, 15},
        {"P05.09", false, "1", 0, -1},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        SCOPED_TRACE(testing::Message() << c.code << (c.highSpeed ? " high-speed" : ""));
        host.frame.m_bHighSpeed = c.highSpeed ? 1 : 0;
        const int group = CodeToRegister(code) / 100;
        CListViewMenu* page = open(group);
        const int waiting = engine->WaitingRequestCount();
        ASSERT_TRUE(editRow(page, rowOf(code), [&](CDlgEditparam* dlg) {
            if (c.typed)
                TypeValue(dlg, QString::fromLatin1(c.typed));
            else
                dlg->m_comboOptions->setCurrentIndex(c.option);
            QTest::mouseClick(dlg->m_btnApply, Qt::LeftButton);
            QTest::mouseClick(dlg->m_btnCancel, Qt::LeftButton);
        }));
        if (c.value < 0) {
            EXPECT_EQ(engine->WaitingRequestCount(), waiting);
            continue;
        }
        ASSERT_FALSE(engine->WaitingRequests().isEmpty());
        const EngineRequest& r = engine->WaitingRequests().last();
        EXPECT_EQ(r.nCode, REQ_WRITE_PARAM);
        EXPECT_EQ(r.nRegister, CodeToRegister(code));
        EXPECT_EQ(r.nValue, c.value);
        pages.clear();
        host.pages.clear();
    }
}

} // namespace
