#pragma once
// What the link and the engine share of Modbus RTU: the byte and the
// function codes the master uses.
#include <cstdint>

using BYTE = std::uint8_t;

// Modbus RTU function codes the master uses.
enum ModbusFunction : int {
    FC_READ_HOLDING_REGISTERS = 0x03,
    FC_WRITE_SINGLE_REGISTER = 0x06,
    FC_WRITE_MULTIPLE_REGISTERS = 0x10,
    FC_EXCEPTION = 0x80,  // added to the function code of a refused request
};
