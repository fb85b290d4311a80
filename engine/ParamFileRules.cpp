#include "engine/ParamFileRules.h"

QString ParamFileRules::DownloadValue(const QString& code, const QString& value) const
{
    // The code as the download's check reads it: a line it takes for a
    // parameter gets that parameter's replacement.
    const QString own = code.trimmed();
    for (const ValueReplacement& r : downloadReplacements)
        if (own == r.code && value == r.from)
            return r.to;
    return value;
}
