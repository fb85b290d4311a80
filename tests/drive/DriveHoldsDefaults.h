#pragma once
// A simulated drive set up as a drive fresh from the factory: every
// parameter of the loaded catalogue holds its default (the raw value the
// tables hold before anything was read).
#include "engine/CatalogueModel.h"
#include "engine/ParameterTables.h"
#include "engine/ValueHelpers.h"
#include "platform/Crt.h"
#include "tests/drive/SimulatedDrive.h"

inline void HoldDefaults(SimulatedDrive& drive, const ParameterTables& tables)
{
    for (int k = 0; k < tables.allRows(); ++k)
        drive.setRegister(CodeToRegister(ParamCell(tables.allParamsN(), k, PCOL_CODE)),
                          crt::atoi(tables.allRaw()[k]) & 0xFFFF);
}
