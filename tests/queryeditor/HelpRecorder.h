#pragma once
// Help files opened while a THelpRecorder lives, as "<file name>?<query>".
#include <QStringList>
#include <QUrl>

#include "core/nUtilHelp.h"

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
