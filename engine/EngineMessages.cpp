/*
 * Gives the engine's fixed message texts in Chinese or English for cases the UI text table lacks,
 * chosen by the language named in choose.ini.
 */
#include "engine/EngineMessages.h"

#include "engine/UiTextTable.h"

QString EngineMessage(EngineMessageId id, const QString& language)
{
    // Any language text that UiTextTable does not count as Chinese falls back to English.
    const bool chinese = UiTextTable::IsChinese(language);
    switch (id) {
    // The same bounds that StartCommunication checks before it opens the link.
    case MSG_NODE_ADDRESS_RANGE:
        return chinese ? QStringLiteral("节点地址必须在1到247之间，请在通信设置中重新选择。")
                       : QStringLiteral("The node address must lie between 1 and 247. Please choose it again "
                                        "in the communication settings.");
    case MSG_SETTINGS_NOT_SAVED:
        // Ends with a colon and a space so the caller can append the reason the write failed.
        return chinese ? QStringLiteral("通信设置无法保存：") : QStringLiteral("The communication settings could not be saved: ");
    case MSG_PORT_NAME_INVALID:
        return chinese ? QStringLiteral("串口号无效：请选择列表中的串口，或输入COM1至COM256，或串口设备（或指向它的链接）"
                                        "以/开头的完整路径。")
                       : QStringLiteral("Invalid port: choose a port of the list, or type COM1 to COM256 or the full "
                                        "path of a serial device or of a link to one, beginning with /.");
    case MSG_ENTER_INTEGER:
        return chinese ? QStringLiteral("请输入一个整数。") : QStringLiteral("Please enter an integer.");
    case MSG_ENTER_INTEGER_RANGE:
        // The placeholders are left for the caller, so arg(0).arg(100) gives "between 0 and 100".
        return chinese ? QStringLiteral("请输入%1到%2之间的整数。")
                       : QStringLiteral("Please enter an integer between %1 and %2.");
    case MSG_SETTINGS_REPLACED:
        // Heading only; a settings-line message follows it for each value that was replaced.
        return chinese ? QStringLiteral("设置文件 %1 中有无效的值，已改用默认值：")
                       : QStringLiteral("The settings file %1 holds values that cannot be used; the defaults are used instead:");
    case MSG_SETTING_REPLACED_LINE:
        // For key Baud, stored text "x", range 0 to 7 and value 3 used, the English text reads
        // "Baud=x is not an integer from 0 to 7: 3 is used".
        return chinese ? QStringLiteral("%1=%2 不是%3到%4之间的整数，改用 %5")
                       : QStringLiteral("%1=%2 is not an integer from %3 to %4: %5 is used");
    case MSG_PORT_NAME_REPLACED_LINE:
        return chinese ? QStringLiteral("%1=%2 不是可用的串口，改用 %3")
                       : QStringLiteral("%1=%2 is not a port that can be used: %3 is used");
    case MSG_MODEL_NOT_IN_LIST:
        return chinese ? QStringLiteral("choose.ini 中的机型 %1 不在本软件的机型列表（0到%2）中，与机型有关的参数保留参数表中的值。"
                                        "请在启动程序中重新选择机型。")
                       : QStringLiteral("The drive model %1 of choose.ini is not in this program's model list (0 to "
                                        "%2): the model-dependent parameters keep the values of the parameter "
                                        "table. Please choose the drive model again in the launcher.");
    }
    // Reached only for an integer cast to EngineMessageId that has no case above; the caller then
    // gets an empty text.
    return QString();
}
