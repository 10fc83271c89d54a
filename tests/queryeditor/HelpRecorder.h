#pragma once
// Test helpers of the query editor's windows: the help files they open and the form behind a
// scripted modal window.
#include <gtest/gtest.h>

#include <QStringList>
#include <QUrl>

#include "core/nUtilHelp.h"
#include "platform/os/UserInteraction.h"

namespace testutil {

// Help files opened while it lives, as "<file name>?<query>".
class THelpRecorder {
public:
    THelpRecorder()
        : FPrevious(nUtilHelp::DefinirAbridorUrl([this](const QUrl& Url) {
              Opened.append(Url.fileName() + u'?' + Url.query());
              return true;
          })) {}
    ~THelpRecorder() { nUtilHelp::DefinirAbridorUrl(FPrevious); }
    THelpRecorder(const THelpRecorder&) = delete;
    THelpRecorder& operator=(const THelpRecorder&) = delete;
    QStringList Opened;

private:
    nUtilHelp::TAbridorUrl FPrevious;
};

template <class T>
T& FormOf(TModalWindow& W) {
    auto* Form = dynamic_cast<T*>(&W);
    EXPECT_NE(Form, nullptr);
    return *Form;
}

}  // namespace testutil
