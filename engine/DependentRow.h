#pragma once
// A row whose display form follows another row of its group, the selector:
// while the selector holds one of the listed raw texts (or, for bAllBut, any
// other) the row shows its value in the switched form, described by the
// group's alternative table. The engine makes the display texts by these
// rules, and the values of a parameter file go back to raw register values
// by the same rules. Which rows these are is the edition's (GroupSet).
#include <QString>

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
