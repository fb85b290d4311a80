#pragma once
// Every page of the full edition has a page code: a group page its group
// number 0 to 18, a block-diagram page 100 plus its group number, the monitor
// 201 and the control panel 202.
#include <QList>
#include <QString>

#include "engine/EngineTypes.h"  // PageCode

class UiTextTable;

// The groups that have a block-diagram page, in tree order.
const QList<int>& BlockGroups();
// All 32 pages in the order titles are compared: P00 to P18, the block
// pages 01, 02, 08, 09, 15, 16, 17, 18, 03, 07, 13, the monitor, the panel.
const QList<int>& PageCompareOrder();
bool IsGroupPage(int code);
bool IsBlockPage(int code);
bool IsPageCode(int code);
// The title a page shows (its tab, tree node and frame caption).
QString PageTitle(const UiTextTable& texts, int code);
