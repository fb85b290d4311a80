// Nothing in the shared code stands for either edition: whatever follows an
// edition's rules (its tables, texts, parameter files, default baud rate) is
// handed them by the edition's profile, and a caller that leaves them out
// does not compile. These checks are made by the compiler.
#include <QByteArray>
#include <QList>
#include <QString>
#include <type_traits>

#include "dialogs/DlgComSet.h"
#include "engine/CommSettings.h"
#include "engine/EditionProfile.h"
#include "engine/ParamFileRules.h"
#include "engine/ParameterTables.h"
#include "engine/UiTextTable.h"
#include "shell/Korvex.h"
#include "shell/ParamTextFile.h"

namespace {

// Each concept holds when the call compiles without the edition's part.
template <typename File>
concept ParsesWithoutRules = requires(const QByteArray& bytes) { File::Parse(bytes); };
template <typename File>
concept ReadsWithoutRules = requires(const QString& path, QList<ParamFileLine>* lines, QString* error) {
    File::Read(path, lines, error);
};
template <typename Texts>
concept LoadsTextsWithoutASet = requires(Texts& texts, const QString& language) { texts.LoadUiTexts(language); };
template <typename Path>
concept ReadsSettingsWithoutABaudRate = requires(const Path& file) { ReadCommSettings(file); };
template <typename Path>
concept ReadsSettingsAndReplacedWithoutABaudRate = requires(const Path& file, QList<ReplacedSetting>* replaced) {
    ReadCommSettings(file, replaced);
};
template <typename Path>
concept ReadsPortWithoutABaudRate = requires(SavedCommSettings& settings, const Path& file) {
    ReadPortSettings(settings, file);
};
template <typename Path>
concept ReadsPortAndReplacedWithoutABaudRate =
    requires(SavedCommSettings& settings, const Path& file, QList<ReplacedSetting>* replaced) {
        ReadPortSettings(settings, file, replaced);
    };

// The application, the tables and the file rules are made for an edition only.
static_assert(!std::is_default_constructible_v<CKorvexApp>);
static_assert(!std::is_default_constructible_v<ParameterTables>);
static_assert(!std::is_default_constructible_v<ParamFileRules>);
// A profile is made with its file rules, default baud rate and text set.
static_assert(!std::is_default_constructible_v<EditionProfile>);
static_assert(std::is_constructible_v<EditionProfile, ParamFileRules, int, UiTextSet (*)()>);

// Parameter files are read by the edition's rules.
static_assert(!ParsesWithoutRules<ParamTextFile>);
static_assert(!ReadsWithoutRules<ParamTextFile>);

// The texts are the edition's set.
static_assert(!LoadsTextsWithoutASet<UiTextTable>);

// A settings file without a baud rate takes the edition's default, in the
// link and in the dialog.
static_assert(!ReadsSettingsWithoutABaudRate<QString>);
static_assert(!ReadsSettingsAndReplacedWithoutABaudRate<QString>);
static_assert(!ReadsPortWithoutABaudRate<QString>);
static_assert(!ReadsPortAndReplacedWithoutABaudRate<QString>);
static_assert(!std::is_constructible_v<CDlgComSet, EngineHost&, const QString&>);
static_assert(!std::is_constructible_v<CDlgComSet, EngineHost&, const QString&, QWidget*>);
static_assert(std::is_constructible_v<CDlgComSet, EngineHost&, const QString&, int>);

} // namespace
