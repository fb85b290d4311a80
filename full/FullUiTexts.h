#pragma once
// The full edition's texts, in Chinese and English: its text table
// (g_UiTexts.tsv), the page titles from the V2.09 normal-speed menu table
// whatever user version is loaded, and the block-diagram titles and
// captions made from them.
#include "engine/UiTextTable.h"

UiTextSet FullUiTexts();
