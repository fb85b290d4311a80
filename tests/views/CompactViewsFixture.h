#pragma once
// The compact edition's engine with its catalogue loaded, and its working
// views on it: group pages, edit dialog, control panel and choose-parameter
// dialog, made as the view factory makes them. A small host stands in for
// the shell: it holds the compact texts and refills the open group pages
// when the engine refreshes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMap>
#include <QTest>
#include <memory>

#include "compact/CompactProfile.h"
#include "compact/CompactUiTexts.h"
#include "engine/CatalogueModel.h"
#include "engine/EngineHost.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "engine/UiTextTable.h"
#include "shell/MyCtrlList.h"
#include "shell/PageDoc.h"
#include "tests/support/ScriptedUserInteraction.h"
#include "views/DlgEditparam.h"
#include "views/FormViewControl.h"
#include "views/ListViewMenu.h"
#include "views/ViewContext.h"
#include "tests/views/ViewsFixture.h"

class CompactViewsHost : public EngineHost
{
public:
    CompactViewsHost()
    {
        // choose.ini may name Chinese: the compact edition shows English.
        app.m_strLanguage = QStringLiteral("英文");
        texts.LoadUiTexts(CompactUiTexts(), app.m_strLanguage);
    }

    AppSettings& App() override { return app; }
    MainFrameState& Frame() override { return frame; }
    const UiTextTable& Texts() const override { return texts; }
    void SetFrameTimer(int, int) override {}
    void KillFrameTimer(int) override {}
    bool IsListOpen(int nGroup) const override { return pages.contains(nGroup); }
    void FillList(int nGroup) override
    {
        if (CListViewMenu* page = pages.value(nGroup))
            page->FillList();
    }
    void ShowFaultResetResult() override {}
    void RunPasswordDialog() override {}

    AppSettings app;
    MainFrameState frame;
    UiTextTable texts;
    QMap<int, CListViewMenu*> pages;
};

class CompactViews : public ::testing::Test
{
protected:
    void load(const QString& version = QStringLiteral("V2.04"), int model = 0)
    {
        host.app.m_strUserVersion = version;
        host.app.m_nMachineModel = model;
        engine = std::make_unique<CKorvexView>(&host, CompactProfile());
        engine->OnInitialUpdate();
        engine->OnCreate();
    }
    void TearDown() override
    {
        pages.clear();
        host.pages.clear();
        control.reset();
        engine.reset();
    }

    ParameterTables& tables() const { return engine->Tables(); }
    ViewContext context() { return ViewContext{host, *engine, engine->Tables()}; }

    // Opens the page of a group as the view factory does; nullptr for a
    // group without a page.
    CListViewMenu* open(int group)
    {
        auto document = std::make_unique<CPageDoc>(group);
        document->OnNewDocument(host.texts);
        CListViewMenu* page = CreateListViewMenu(group, document.get(), context());
        if (!page)
            return nullptr;
        page->resize(900, 600);
        page->show();
        page->OnInitialUpdate();
        page->FillList();
        host.pages.insert(group, page);
        documents.push_back(std::move(document));
        pages.emplace_back(page);
        return page;
    }
    CFormViewControl* openControl()
    {
        controlDocument = std::make_unique<CPageDoc>(PAGE_CONTROL);
        controlDocument->OnNewDocument(host.texts);
        control = std::make_unique<CFormViewControl>(controlDocument.get(), context());
        control->resize(1100, 700);
        control->show();
        control->OnInitialUpdate();
        QCoreApplication::processEvents();
        return control.get();
    }

    // The row of a parameter in its group.
    int rowOf(const QString& code) const
    {
        const int group = CodeToRegister(code) / 100;
        for (int r = 0; r < tables().rowCount(group); ++r)
            if (ParamCell(tables().workN(group), r, PCOL_CODE) == code)
                return r;
        return -1;
    }
    // The whole-catalogue index of a parameter.
    int seqOf(const QString& code) const { return RegisterToIndex(tables(), CodeToRegister(code)); }

    // Double-clicks row r of a page and lets fn work the edit dialog.
    static bool editRow(CListViewMenu* page, int r, const std::function<void(CDlgEditparam*)>& fn)
    {
        bool shown = false;
        WhenDialogShows<CDlgEditparam>([&](CDlgEditparam* dlg) {
            shown = true;
            fn(dlg);
        });
        ViewsShell::doubleClickRow(page, r);
        return shown;
    }

    QStringList boxTexts() const { return ui.boxTexts(); }

    ScriptedUserInteraction ui;
    CompactViewsHost host;
    std::unique_ptr<CKorvexView> engine;
    std::vector<std::unique_ptr<CPageDoc>> documents;
    std::vector<std::unique_ptr<CListViewMenu>> pages;
    std::unique_ptr<CPageDoc> controlDocument;
    std::unique_ptr<CFormViewControl> control;
};
