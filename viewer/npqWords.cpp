#include "viewer/npqWords.h"

#include <memory>

#include "platform/classes/StringList.h"
#include "viewer/npqUtil.h"

namespace npqWords {

TStrings* GetKeywords() {
    // Kept for the life of the program; the main thread fills it on first use.
    static std::unique_ptr<TStringList> Keywords;
    if (!Keywords) {
        Keywords = std::make_unique<TStringList>();
        QString Unused;
        npqUtil::GetResourceText(Unused, QStringLiteral("TnpqKeywords"), 0, Keywords.get());
    }
    return Keywords.get();
}

}  // namespace npqWords
