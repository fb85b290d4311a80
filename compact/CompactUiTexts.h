#pragma once
// The compact edition's texts: English for every language, from its text
// tables (g_CompactUiTexts.tsv, g_CompactCheckTexts.tsv), with the page
// titles from the V2.02 normal-speed menu table whatever user version is
// loaded.
#include "engine/UiTextTable.h"

UiTextSet CompactUiTexts();
