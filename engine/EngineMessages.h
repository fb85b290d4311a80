#pragma once
// Messages of the engine and its dialogs that the UI text table does not
// hold, in the language of the UI texts.
#include <QString>

enum EngineMessageId : int {
    MSG_NODE_ADDRESS_RANGE,   // node address outside 1 to 247
    MSG_SETTINGS_NOT_SAVED,   // the settings file could not be written; the reason follows
    MSG_PORT_NAME_INVALID,    // a typed port is neither COMn nor the path of a device
    MSG_ENTER_INTEGER,        // a dialog entry is not an integer
    MSG_ENTER_INTEGER_RANGE,  // ... or outside its range: "%1" and "%2" are the bounds
    MSG_SETTINGS_REPLACED,    // settings file %1 holds values that cannot be used; one line per value follows
    MSG_SETTING_REPLACED_LINE,  // key %1, stored text %2, range %3 to %4, value used %5
    MSG_PORT_NAME_REPLACED_LINE,  // key %1, stored text %2, port used %3
    MSG_MODEL_NOT_IN_LIST,    // drive model %1 of choose.ini is not among the edition's models 0 to %2
};

// The text for a language of choose.ini ("中文" and "Chinese" choose Chinese,
// anything else English).
QString EngineMessage(EngineMessageId id, const QString& language);
