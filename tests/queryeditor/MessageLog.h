#pragma once
// The message boxes shown while it lives, as "<kind>:<text>" (E error, I information, C
// confirmation, W warning), each answered with AnswerOf (OK by default) without being shown.
#include <QStringList>
#include <functional>

#include "core/nUtil/Ganchos.h"
#include "platform/os/UserInteraction.h"
#include "ui/nMessageDlg_U.h"

namespace testutil {

class TMessageLog {
public:
    TMessageLog() {
        nUtil::RespostaDialogoModal.Definir([this](TCustomForm* Form, bool& Show) -> Integer {
            auto* Message = dynamic_cast<TnMessageForm*>(Form);
            if (Message == nullptr) {
                return mrNone;
            }
            static const char Kinds[] = {'W', 'E', 'I', 'C', 'X', 'X'};
            const QString Entry =
                QChar::fromLatin1(Kinds[static_cast<int>(Message->Tipo())]) + u':' + Message->GetMessage();
            Texts.append(Entry);
            Show = false;
            return AnswerOf ? AnswerOf(Entry) : mrOk;
        });
    }
    ~TMessageLog() { nUtil::RespostaDialogoModal.Limpar(); }
    TMessageLog(const TMessageLog&) = delete;
    TMessageLog& operator=(const TMessageLog&) = delete;

    // The texts so far, emptied.
    QStringList Take() {
        QStringList Result = Texts;
        Texts.clear();
        return Result;
    }

    QStringList Texts;
    std::function<Integer(const QString& Entry)> AnswerOf;
};

}  // namespace testutil
