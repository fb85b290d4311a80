// The parameter edit dialog offline: what it shows, what it stores in the
// value tables, and every value it refuses.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>

#include "tests/views/HeldArrow.h"
#include "views/SpinButton.h"
#include "tests/views/ViewsFixture.h"

namespace {

// Each test gets a shell that must come up offline. The tests then check the value tables directly
// for what the dialog stored.
class EditOffline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.start());
        ASSERT_EQ(shell.frame()->m_bOnline, 0);
    }
    // Opens row r of group g, types text and presses OK.
    void typeAndOk(int g, int r, const QString& text)
    {
        CListViewMenu* page = shell.open(g);
        ASSERT_NE(page, nullptr);
        // ASSERT fails when editRow returns false, so a failed edit is caught here.
        ASSERT_TRUE(shell.editRow(page, r, [&](CDlgEditparam* dlg) {
            TypeValue(dlg, text);
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
        }));
    }
    // The sequence column of the group's working table holds, as text, the row's position in the
    // all-parameter tables. atoi turns it into the index used with allRaw and allDisplay.
    int seqOf(int g, int r) const { return crt::atoi(ParamCell(shell.tables().workN(g), r, PCOL_SEQ)); }

    ViewsShell shell;
};

// A hand-made working table of one row, for limits the catalogue lacks.
struct OneRow
{
    // Fills the code, name, unit, limits and range of row 0 in a PARAM_COLUMNS-wide array. The
    // options text goes into the description column, which OptionListsStoreThePositionChosen shows
    // being split into combo entries. raw and display start at "0".
    OneRow(const char* unit, const char* min, const char* max, const char* range, const char* options = "")
    {
        ParamCell(work, 0, PCOL_CODE) = QStringLiteral("P12.01");
        ParamCell(work, 0, PCOL_NAME) = QStringLiteral("Test row");
        ParamCell(work, 0, PCOL_UNIT) = QString::fromLatin1(unit);
        ParamCell(work, 0, PCOL_MIN) = QString::fromLatin1(min);
        ParamCell(work, 0, PCOL_MAX) = QString::fromLatin1(max);
        ParamCell(work, 0, PCOL_RANGE) = QString::fromLatin1(range);
        ParamCell(work, 0, PCOL_DEFAULT) = QStringLiteral("0");
        // The change mode is "Run&Stop". ActualValuesCannotBeChanged shows that a row marked
        // "Actual" is refused as read only.
        ParamCell(work, 0, PCOL_CHANGE_MODE) = QStringLiteral("Run&Stop");
        ParamCell(work, 0, PCOL_DESCRIPTION) = QString::fromUtf8(options);
    }
    QString work[PARAM_COLUMNS];
    QString raw[1] = {QStringLiteral("0")};
    QString display[1] = {QStringLiteral("0")};
};

} // namespace

TEST(EditHelpers, OptionTextsRangesAndNumbers)
{
    // SplitOptionText splits at ';' and keeps the empty piece after a trailing ';'. Text with no
    // ';' comes back as one element.
    EXPECT_EQ(CDlgEditparam::SplitOptionText(QStringLiteral("0:保持;1:停止;")),
              (QStringList{QStringLiteral("0:保持"), QStringLiteral("1:停止"), QString()}));
    EXPECT_EQ(CDlgEditparam::SplitOptionText(QStringLiteral("a")), QStringList{QStringLiteral("a")});
    struct Range { const char* text; int max; };
    // ParseRangeMax reads the digits after the first '~' and ignores a trailing unit ("0~250ms"
    // gives 250, "1~2~3" gives 2). With no '~' it reads the number itself ("5"). With nothing to
    // read it gives 0.
    for (const Range& r : {Range{"0~19", 19}, Range{"0~250ms", 250}, Range{"5", 5}, Range{"0~", 0}, Range{"", 0},
                           Range{"1~2~3", 2}})
        EXPECT_EQ(CDlgEditparam::ParseRangeMax(QString::fromLatin1(r.text)), r.max) << r.text;
    // IsNumberText accepts an optional sign, digits with at most one point, and surrounding
    // spaces. It rejects a lone sign or point, an inner minus, exponents and hex.
    for (const char* yes : {"0", "12", "-12.345", "12.", ".5", "+3", " 7 "})
        EXPECT_TRUE(CDlgEditparam::IsNumberText(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", ".", "-", "1-2", "--5", "1.2.3", "4x5", "1e3", "abc", "0x10"})
        EXPECT_FALSE(CDlgEditparam::IsNumberText(QString::fromLatin1(no))) << no;
}

TEST_F(EditOffline, ShowsTheParameterAndStoresAValueInTheValueTables)
{
    CListViewMenu* page = shell.open(1);
    ASSERT_NE(page, nullptr);
    QStringList shown;
    QDialog* during = nullptr;
    ASSERT_TRUE(shell.editRow(page, 1, [&](CDlgEditparam* dlg) {
        // m_pEditDlg is captured while the dialog is open and checked null afterwards, so the app
        // holds the pointer only during the edit.
        during = shell.app->m_pEditDlg;
        shown << dlg->windowTitle() << dlg->m_lblCode->text() << dlg->m_editCode->text() << dlg->m_editRange->text()
              << dlg->m_editDefault->text() << dlg->m_lblName->text() << dlg->m_editValue->text()
              << dlg->m_btnOk->text() << dlg->m_btnApply->text() << dlg->m_btnCancel->text();
        EXPECT_FALSE(dlg->m_editCode->isEnabled());
        EXPECT_FALSE(dlg->m_editRange->isEnabled());
        EXPECT_FALSE(dlg->m_editDefault->isEnabled());
        EXPECT_TRUE(dlg->m_editValue->isVisible());
        EXPECT_FALSE(dlg->m_comboOptions->isVisible());
        // Register 102 with scale 100: "45.5" is stored raw as 4550 and shown as 45.50.
        EXPECT_EQ(dlg->m_nParamNumber, 102);
        EXPECT_EQ(dlg->m_nParamScale, 100);
        TypeValue(dlg, QStringLiteral("45.5"));
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Edit parameter"), QStringLiteral("Parameter num:"),
                                  QStringLiteral("P01.02"), QStringLiteral("0.00Hz~300.00Hz"), QStringLiteral("50.00"),
                                  QStringLiteral("Maximum frequency"), QStringLiteral("50.00"), QStringLiteral("OK"),
                                  QStringLiteral("Apply"), QStringLiteral("Cancel")}));
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(shell.app->m_pEditDlg, nullptr);
    // An empty box list shows the value passed every check. On failure, the joined box texts are
    // printed.
    EXPECT_TRUE(shell.ui.boxes().isEmpty()) << qPrintable(shell.boxTexts().join('|'));
    EXPECT_EQ(shell.tables().allDisplay()[seqOf(1, 1)], QStringLiteral("45.50"));
    EXPECT_EQ(shell.tables().allRaw()[seqOf(1, 1)], QStringLiteral("4550"));
    // The stored value reaches the all-parameter tables, the group's display table and the list
    // cell, and the row is marked changed.
    EXPECT_EQ(shell.tables().display(1)[1], QStringLiteral("45.50"));
    EXPECT_EQ(page->GetListCtrl()->GetItemText(1, 3), QStringLiteral("45.50"));
    EXPECT_TRUE(page->IsRowChanged(1));
}

TEST_F(EditOffline, DigitsBeyondTheStepAreCutAndNegativeValuesStayNegative)
{
    // P04.01 is signed, step 0.01.
    struct Case { const char* typed; const char* raw; const char* display; };
    // Digits past two decimals are cut, not rounded. "12.345" gives raw 1234, and "-12.345" gives
    // -1234 rather than -1235. The limits -300 and 300 themselves are accepted.
    const Case cases[] = {{"12.345", "1234", "12.34"}, {"-12.345", "-1234", "-12.34"}, {"0.29", "29", "0.29"},
                          {"-300", "-30000", "-300.00"}, {"300.00", "30000", "300.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case edits the same row, so each one types over the value the previous case
        // stored.
        typeAndOk(4, 0, QString::fromLatin1(c.typed));
        EXPECT_EQ(shell.tables().allRaw()[seqOf(4, 0)], QString::fromLatin1(c.raw));
        EXPECT_EQ(shell.tables().allDisplay()[seqOf(4, 0)], QString::fromLatin1(c.display));
    }
    EXPECT_TRUE(shell.ui.boxes().isEmpty()) << qPrintable(shell.boxTexts().join('|'));
}

TEST_F(EditOffline, RefusedValuesAreNeitherStoredNorLost)
{
    const CKorvexApp& t = *shell.app;
    struct Case { const char* what; int group, row; QString typed; QString box; };
    // Limit refusals append the limit with the row's decimals, for example "300.00". An empty
    // text, a lone point and an inner minus all get the not-a-number box.
    const Case cases[] = {
        {"above the maximum", 1, 1, QStringLiteral("300.01"), t.m_strMsgMaxIs + QStringLiteral("300.00")},
        {"below the minimum", 4, 0, QStringLiteral("-300.01"), t.m_strMsgMinIs + QStringLiteral("-300.00")},
        {"no text", 1, 1, QString(), t.m_strMsgNotNumber},
        {"a point alone", 1, 1, QStringLiteral("."), t.m_strMsgNotNumber},
        {"a minus inside", 1, 1, QStringLiteral("1-2"), t.m_strMsgNotNumber},
        {"letters are not typed", 1, 1, QStringLiteral("abc"), t.m_strMsgNotNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes are cleared for each case, so the list holds only this case's refusal.
        shell.ui.clear();
        const int seq = seqOf(c.group, c.row);
        const QString raw = shell.tables().allRaw()[seq], display = shell.tables().allDisplay()[seq];
        QString fieldAfter;
        CListViewMenu* page = shell.open(c.group);
        ASSERT_TRUE(shell.editRow(page, c.row, [&](CDlgEditparam* dlg) {
            TypeValue(dlg, c.typed);
            // Apply keeps the dialog open after the refusal, so the field can be read. OnBtnCancel
            // then closes the dialog without storing anything.
            QTest::mouseClick(dlg->m_btnApply, Qt::LeftButton);
            fieldAfter = dlg->m_editValue->text();
            dlg->OnBtnCancel();
        }));
        ASSERT_EQ(shell.boxTexts(), QStringList{c.box});
        EXPECT_EQ(shell.ui.boxes().first().caption, t.m_strCapInfo);
        EXPECT_EQ(shell.tables().allRaw()[seq], raw);
        EXPECT_EQ(shell.tables().allDisplay()[seq], display);
        // What was typed stays in the field to be corrected.
        EXPECT_EQ(fieldAfter, c.typed == QLatin1String("abc") ? QString() : c.typed);
    }
}

TEST_F(EditOffline, PastedTextThatIsNoNumberIsRefused)
{
    const int seq = seqOf(1, 1);
    const QString raw = shell.tables().allRaw()[seq];
    CListViewMenu* page = shell.open(1);
    // The field's key filter drops letters, so "4x5" is put in by pasting instead. OK must still
    // refuse it.
    QGuiApplication::clipboard()->setText(QStringLiteral("4x5"));
    ASSERT_TRUE(shell.editRow(page, 1, [&](CDlgEditparam* dlg) {
        dlg->m_editValue->selectAll();
        QTest::keyClick(dlg->m_editValue, Qt::Key_V, Qt::ControlModifier);
        // Checks that the paste really put "4x5" into the field, so the refusal below comes from
        // the number check and not from the field.
        EXPECT_EQ(dlg->m_editValue->text(), QStringLiteral("4x5"));
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgNotNumber});
    EXPECT_EQ(shell.tables().allRaw()[seq], raw);
}

TEST_F(EditOffline, TheValueFieldTakesOnlyTheCharactersOfANumber)
{
    CListViewMenu* page = shell.open(1);
    QString field;
    ASSERT_TRUE(shell.editRow(page, 1, [&](CDlgEditparam* dlg) {
        // The letter, the second point and the space are dropped. A minus after digits is kept,
        // which is how "1-2" reaches the number check in RefusedValuesAreNeitherStoredNorLost.
        TypeValue(dlg, QStringLiteral("4a5.5.1 -"));
        field = dlg->m_editValue->text();
        dlg->OnBtnCancel();
    }));
    EXPECT_EQ(field, QStringLiteral("45.51-"));
}

TEST_F(EditOffline, ValuesThatDoNotFitTheRegisterAreRefused)
{
    struct Case { OneRow row; const char* typed; bool refused; const char* raw; };
    // Raw is the typed value times 100. For the range 0 to 6000, 65535 is stored and 100000 is
    // refused. For -400 to 400, -32768 is stored, while -32769 and 33000 are refused.
    Case cases[] = {
        {OneRow("0.01", "0.0", "6000.0", "0.00~6000.0"), "1000", true, nullptr},
        {OneRow("0.01", "0.0", "6000.0", "0.00~6000.0"), "655.35", false, "65535"},
        {OneRow("0.01", "-400", "400", "-400~400"), "330", true, nullptr},
        {OneRow("0.01", "-400", "400", "-400~400"), "-327.68", false, "-32768"},
        {OneRow("0.01", "-400", "400", "-400~400"), "-327.69", true, nullptr},
    };
    // The loop uses a non-const reference because EditParameter is handed the case's own row
    // arrays.
    for (Case& c : cases) {
        SCOPED_TRACE(c.typed);
        shell.ui.clear();
        // 1201 is the register of P12.01, the code OneRow writes. Its raw entry is set to "7" so
        // the test can see that a refusal leaves it and an accepted value replaces it.
        const int seq = RegisterToIndex(shell.tables(), 1201);
        shell.tables().allRaw()[seq] = QStringLiteral("7");
        WhenDialogShows<CDlgEditparam>([&](CDlgEditparam* dlg) {
            TypeValue(dlg, QString::fromLatin1(c.typed));
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
        });
        // EditParameter is called directly with the hand-made row at index 0. The handler
        // registered just above runs when the dialog shows.
        CDlgEditparam::EditParameter(shell.context(), c.row.work, c.row.raw, c.row.display, 0);
        if (c.refused) {
            EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgRegisterRange});
            EXPECT_EQ(shell.tables().allRaw()[seq], QStringLiteral("7"));
        } else {
            EXPECT_TRUE(shell.ui.boxes().isEmpty());
            EXPECT_EQ(shell.tables().allRaw()[seq], QString::fromLatin1(c.raw));
        }
    }
}

TEST_F(EditOffline, ActualValuesCannotBeChanged)
{
    // This checks a precondition: the test relies on group 1 row 8 being an "Actual" row in the
    // catalogue.
    ASSERT_EQ(ParamCell(shell.tables().workN(1), 8, PCOL_CHANGE_MODE), QStringLiteral("Actual"));
    const int seq = seqOf(1, 8);
    const QString raw = shell.tables().allRaw()[seq];
    bool editable = true;
    CListViewMenu* page = shell.open(1);
    ASSERT_TRUE(shell.editRow(page, 8, [&](CDlgEditparam* dlg) {
        // Both inputs are disabled. setText puts a new value in regardless, so OK must still be
        // refused as read only rather than merely having nothing to store.
        editable = dlg->m_editValue->isEnabled() || dlg->m_spinValue->isEnabled();
        dlg->m_editValue->setText(QStringLiteral("1.00"));
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    EXPECT_FALSE(editable);
    EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgReadOnly});
    EXPECT_EQ(shell.tables().allRaw()[seq], raw);
}

TEST_F(EditOffline, OptionListsStoreThePositionChosen)
{
    // P01.01: range 0~8, nine options.
    const int seq = seqOf(1, 0);
    // Raw is set before the page opens, so the combo should come up at index 5.
    shell.tables().raw(1)[0] = QStringLiteral("5");
    CListViewMenu* page = shell.open(1);
    int count = 0, selected = -2;
    QString third;
    ASSERT_TRUE(shell.editRow(page, 0, [&](CDlgEditparam* dlg) {
        EXPECT_FALSE(dlg->m_editValue->isVisible());
        EXPECT_FALSE(dlg->m_spinValue->isVisible());
        EXPECT_TRUE(dlg->m_comboOptions->isVisible());
        count = dlg->m_comboOptions->count();
        selected = dlg->m_comboOptions->currentIndex();
        third = dlg->m_comboOptions->itemText(3);
        dlg->m_comboOptions->setCurrentIndex(3);
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    EXPECT_EQ(count, 9);
    EXPECT_EQ(selected, 5);
    // Entries read as "position: name", and the chosen index, 3, is what gets stored as both raw
    // and display.
    EXPECT_EQ(third, QStringLiteral("3: AI1"));
    EXPECT_EQ(shell.tables().allRaw()[seq], QStringLiteral("3"));
    EXPECT_EQ(shell.tables().allDisplay()[seq], QStringLiteral("3"));
    EXPECT_TRUE(shell.ui.boxes().isEmpty());

    // A value the list does not hold selects nothing; nothing is stored for it.
    shell.tables().raw(1)[0] = QStringLiteral("12");
    ASSERT_TRUE(shell.editRow(page, 0, [&](CDlgEditparam* dlg) {
        selected = dlg->m_comboOptions->currentIndex();
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgNoOption});
    EXPECT_EQ(shell.tables().allRaw()[seq], QStringLiteral("3"));

    // A range above the options: the list ends with an empty entry.
    OneRow row("1", "0", "8", "0~8", "0:a;1:b;2:c;3:d;4:e;5:f;6:g;7:h;");
    WhenDialogShows<CDlgEditparam>([&](CDlgEditparam* dlg) {
        count = dlg->m_comboOptions->count();
        third = dlg->m_comboOptions->itemText(8);
        dlg->OnBtnCancel();
    });
    CDlgEditparam::EditParameter(shell.context(), row.work, row.raw, row.display, 0);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(third, QString());
}

TEST_F(EditOffline, P00RowsAndTheParametersTheyMirrorChangeTogether)
{
    // Register 2's raw value is kept to check that editing register 1 leaves the next P00 row
    // alone.
    const QString otherRow = shell.tables().allRaw()[RegisterToIndex(shell.tables(), 2)];
    CListViewMenu* page = shell.open(0);
    QString code;
    ASSERT_TRUE(shell.editRow(page, 0, [&](CDlgEditparam* dlg) {
        code = dlg->m_editCode->text();
        dlg->m_comboOptions->setCurrentIndex(2);
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    // A P00 row's code field shows the mirrored parameter in parentheses. Here P00.01 mirrors
    // P05.02, register 502.
    EXPECT_EQ(code, QStringLiteral("P00.01(P05.02)"));
    EXPECT_EQ(shell.tables().allRaw()[RegisterToIndex(shell.tables(), 1)], QStringLiteral("2"));
    EXPECT_EQ(shell.tables().allRaw()[RegisterToIndex(shell.tables(), 502)], QStringLiteral("2"));
    EXPECT_EQ(shell.tables().raw(5)[1], QStringLiteral("2"));

    // Editing P05.02 flows back to P00.01, including group 0's display table.
    CListViewMenu* p05 = shell.open(5);
    ASSERT_TRUE(shell.editRow(p05, 1, [&](CDlgEditparam* dlg) {
        dlg->m_comboOptions->setCurrentIndex(1);
        QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
    }));
    EXPECT_EQ(shell.tables().allRaw()[RegisterToIndex(shell.tables(), 502)], QStringLiteral("1"));
    EXPECT_EQ(shell.tables().allRaw()[RegisterToIndex(shell.tables(), 1)], QStringLiteral("1"));
    EXPECT_EQ(shell.tables().display(0)[0], QStringLiteral("1"));
    // Another row of P00 is left alone.
    EXPECT_EQ(shell.tables().allRaw()[RegisterToIndex(shell.tables(), 2)], otherRow);
}

TEST_F(EditOffline, CommunicationParametersAskFirst)
{
    // P10.02 "Address", 0 to 247.
    const int seq = seqOf(10, 1);
    const QString raw = shell.tables().allRaw()[seq];
    const CKorvexApp& t = *shell.app;

    // A refused value gets its refusal only: there is nothing to ask about.
    shell.ui.setHandler([](const RecordedBox&) { return int(IDYES); });
    typeAndOk(10, 1, QStringLiteral("300"));
    EXPECT_EQ(shell.boxTexts(), QStringList{t.m_strMsgMaxIs + QStringLiteral("247")});
    EXPECT_EQ(shell.tables().allRaw()[seq], raw);
    shell.ui.setHandler(nullptr);

    shell.ui.clear();
    // The queued answer goes to the confirmation box. No leaves the value as it was, and yes
    // (below) stores 5.
    shell.ui.queueAnswer(IDNO);
    typeAndOk(10, 1, QStringLiteral("5"));
    EXPECT_EQ(shell.boxTexts(), QStringList{t.m_strMsgConfirmChange});
    EXPECT_EQ(shell.ui.boxes().last().caption, t.m_strCapWarning);
    EXPECT_EQ(shell.tables().allRaw()[seq], raw);

    shell.ui.clear();
    shell.ui.queueAnswer(IDYES);
    typeAndOk(10, 1, QStringLiteral("5"));
    EXPECT_EQ(shell.tables().allRaw()[seq], QStringLiteral("5"));
}

TEST_F(EditOffline, TheSpinStepsByOneUnitAndStopsAtTheLimits)
{
    // Starting one step under the maximum: up reaches 300.00, a second up stays there with the
    // maximum box, down gives 299.99, and the Down key on the focused spin steps to 299.98. One
    // step is 0.01.
    shell.tables().raw(1)[1] = QStringLiteral("29999");
    shell.tables().display(1)[1] = QStringLiteral("299.99");
    CListViewMenu* page = shell.open(1);
    QStringList values;
    ASSERT_TRUE(shell.editRow(page, 1, [&](CDlgEditparam* dlg) {
        QTest::mouseClick(dlg->m_spinValue->UpButton(), Qt::LeftButton);
        values << dlg->m_editValue->text();
        QTest::mouseClick(dlg->m_spinValue->UpButton(), Qt::LeftButton);
        values << dlg->m_editValue->text();
        QTest::mouseClick(dlg->m_spinValue->DownButton(), Qt::LeftButton);
        values << dlg->m_editValue->text();
        dlg->m_spinValue->setFocus();
        QTest::keyClick(dlg->m_spinValue, Qt::Key_Down);
        values << dlg->m_editValue->text();
        dlg->OnBtnCancel();
    }));
    EXPECT_EQ(values, (QStringList{QStringLiteral("300.00"), QStringLiteral("300.00"), QStringLiteral("299.99"),
                                   QStringLiteral("299.98")}));
    EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgMaxIs + QStringLiteral("300.00")});
    // Cancel stored nothing.
    EXPECT_EQ(shell.tables().raw(1)[1], QStringLiteral("29999"));

    shell.tables().raw(1)[1] = QStringLiteral("0");
    shell.ui.clear();
    // From 0, the down arrow stays at 0.00 and raises the minimum box.
    ASSERT_TRUE(shell.editRow(page, 1, [&](CDlgEditparam* dlg) {
        QTest::mouseClick(dlg->m_spinValue->DownButton(), Qt::LeftButton);
        values = QStringList{dlg->m_editValue->text()};
        dlg->OnBtnCancel();
    }));
    EXPECT_EQ(values, QStringList{QStringLiteral("0.00")});
    EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgMinIs + QStringLiteral("0.00")});
}

TEST_F(EditOffline, AnArrowHeldAtALimitShowsOneBox)
{
    CListViewMenu* page = shell.open(1);
    struct Held
    {
        const char* raw;
        bool up;
        const char* shown;
        QString box;
    };
    // Each case starts at the limit itself. Holding the arrow must give exactly one box, not one
    // per repeat, and the field must stay at the limit.
    for (const Held& h : {Held{"30000", true, "300.00", shell.app->m_strMsgMaxIs + QStringLiteral("300.00")},
                          Held{"0", false, "0.00", shell.app->m_strMsgMinIs + QStringLiteral("0.00")}}) {
        SCOPED_TRACE(h.shown);
        shell.tables().raw(1)[1] = QString::fromLatin1(h.raw);
        QList<RecordedBox> boxes;
        QString shown;
        ASSERT_TRUE(shell.editRow(page, 1, [&](CDlgEditparam* dlg) {
            CSpinButton* spin = dlg->m_spinValue;
            boxes = HoldArrow(h.up ? spin->UpButton() : spin->DownButton(), shell.ui);
            shown = dlg->m_editValue->text();
            dlg->OnBtnCancel();
        }));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, h.box);
        EXPECT_EQ(shown, QString::fromLatin1(h.shown));
    }
}

TEST_F(EditOffline, ApplyStoresAndKeepsTheDialogOpenCancelStoresNothing)
{
    const int seq = seqOf(1, 1);
    CListViewMenu* page = shell.open(1);
    QStringList seen;
    ASSERT_TRUE(shell.editRow(page, 1, [&](CDlgEditparam* dlg) {
        TypeValue(dlg, QStringLiteral("20"));
        QTest::mouseClick(dlg->m_btnApply, Qt::LeftButton);
        // After the first Apply the value is stored and the dialog is still visible.
        seen << shell.tables().allDisplay()[seq] << (dlg->isVisible() ? "open" : "closed");
        TypeValue(dlg, QStringLiteral("21"));
        QTest::mouseClick(dlg->m_btnApply, Qt::LeftButton);
        seen << shell.tables().allDisplay()[seq] << page->GetListCtrl()->GetItemText(1, 3);
        TypeValue(dlg, QStringLiteral("22"));
        // Cancel after typing 22 keeps what the last Apply stored, 21.00.
        QTest::mouseClick(dlg->m_btnCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("20.00"), QStringLiteral("open"), QStringLiteral("21.00"),
                                 QStringLiteral("21.00")}));
    EXPECT_EQ(shell.tables().allDisplay()[seq], QStringLiteral("21.00"));
}

TEST_F(EditOffline, EveryGroupPageEditsOffline)
{
    for (int g = 0; g < GROUP_COUNT; ++g) {
        SCOPED_TRACE(g);
        CListViewMenu* page = shell.open(g);
        ASSERT_NE(page, nullptr);
        // A negative result means the group has no row that can be changed. Row 0 is then edited
        // and must be refused as read only.
        const int r = FirstTypedRow(shell.context().Profile(), shell.tables(), g);
        if (r < 0) {
            // A group of measured values only (the fault records): nothing to change.
            shell.ui.clear();
            ASSERT_TRUE(shell.editRow(page, 0, [&](CDlgEditparam* dlg) { QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton); }));
            EXPECT_EQ(shell.boxTexts(), QStringList{shell.app->m_strMsgReadOnly});
            shell.ui.clear();
            continue;
        }
        // OneStepFromDefault gives the text to type and the raw number it should store for that
        // row.
        const auto [text, raw] = OneStepFromDefault(shell.tables(), g, r);
        ASSERT_TRUE(shell.editRow(page, r, [&](CDlgEditparam* dlg) {
            TypeValue(dlg, text);
            QTest::mouseClick(dlg->m_btnOk, Qt::LeftButton);
        }));
        EXPECT_EQ(shell.tables().raw(g)[r], QString::number(raw));
        EXPECT_EQ(page->GetListCtrl()->GetItemText(r, 3), text);
        EXPECT_TRUE(page->IsRowChanged(r));
    }
    // Boxes are cleared only in the read-only branch, so this final check covers every group that
    // was edited.
    EXPECT_TRUE(shell.ui.boxes().isEmpty()) << qPrintable(shell.boxTexts().join('|'));
}
