#pragma once
// Every page has a page code: a group page its group number 0 to 18, a
// block-diagram page 100 plus its group number, the monitor 201 and the
// control panel 202. Which of them an edition has is its profile's.
#include <QList>
#include <QString>

#include "engine/EngineTypes.h"  // PageCode

struct EditionProfile;
class UiTextTable;

// The edition's pages in tree order: group pages, block-diagram pages, the
// monitor, the control panel.
QList<int> EditionPages(const EditionProfile& profile);
// The edition has this page.
bool HasPage(const EditionProfile& profile, int code);
// The range of codes a page of either kind may have (slot indexes).
bool IsGroupPage(int code);
bool IsBlockPage(int code);
// The title a page shows (its tab, tree node and frame caption).
QString PageTitle(const UiTextTable& texts, int code);
