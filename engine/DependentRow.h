#pragma once
// Rows whose display form follows another row of their group, the selector:
// the function rows of P08 and P09 show a parameter address gg.nn (1.20 for
// P01.20) while their level control is set, and P15.25 shows a percentage
// unless P15.24 names the running frequency (raw 511, P05.11). The engine
// makes their display texts by these rules, and the values of a parameter
// file go back to raw register values by the same rules.
#include <QString>
#include <span>

class ParameterTables;

struct DependentRow
{
    int nGroup;
    int nRow;              // the dependent row, counted from 0 in its group
    int nSelectorRow;      // the row of the same group whose raw value decides
    const char* pszRaw[2]; // raw selector texts that switch the row (nullptr: none)
    bool bAllBut;          // the row switches for every raw text except those
    int nScale;            // scale of the switched form's display text

    // Whether the selector's raw text puts the row in its switched form.
    bool Switches(const QString& selectorRaw) const;
    // The normal-speed working table whose row describes the switched form
    // (unit, limits, range); the alternative tables have no high-speed use.
    const QString* SwitchedTable(const ParameterTables& tables) const;
};

// Every dependent row; the rows are the same in every user version.
std::span<const DependentRow> DependentRows();
