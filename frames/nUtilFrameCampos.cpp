// Frames of a container found by the name of their field.
#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"

namespace nUtilFrame {

namespace {

bool Corresponde(TControl* C, const QString& Nome) {
    auto* Fra = dynamic_cast<TnFraControle*>(C);
    if (Fra == nullptr || dynamic_cast<TnFraGrupoSeparador*>(C) != nullptr || Fra->Field() == nullptr) {
        return false;
    }
    const QString Campo = Fra->Field()->FieldName();
    if (Campo.compare(Nome, Qt::CaseInsensitive) == 0) {
        return true;
    }
    const qsizetype Sublinhado = Campo.indexOf(u'_');
    return Sublinhado >= 0 && Campo.mid(Sublinhado + 1).compare(Nome, Qt::CaseInsensitive) == 0;
}

QStringList Nomes(const QString& Campos) {
    QStringList R;
    for (const QString& Nome : Campos.split(u';', Qt::SkipEmptyParts)) {
        if (!Nome.trimmed().isEmpty()) {
            R << Nome.trimmed();
        }
    }
    return R;
}

}  // namespace

TnFraControle* AcharControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom) {
    if (AParent == nullptr) {
        return nullptr;
    }
    const int N = AParent->ControlCount();
    int Inicio = -1;
    for (int I = 0; AFrom != nullptr && I < N; ++I) {
        if (AParent->Controls(I) == AFrom) {
            Inicio = I;
            break;
        }
    }
    if (Inicio >= 0) {
        for (int I = Inicio; I >= 0; --I) {
            if (Corresponde(AParent->Controls(I), AFieldName)) {
                return static_cast<TnFraControle*>(AParent->Controls(I));
            }
        }
    }
    for (int I = Inicio + 1; I < N; ++I) {
        if (Corresponde(AParent->Controls(I), AFieldName)) {
            return static_cast<TnFraControle*>(AParent->Controls(I));
        }
    }
    return nullptr;
}

TnFraControle* PegarControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom) {
    TnFraControle* Fra = AcharControleCampo(AParent, AFieldName, AFrom);
    if (Fra == nullptr) {
        throw Exception(QStringLiteral("Controle do campo \"%1\" não encontrado.").arg(AFieldName));
    }
    return Fra;
}

void PegarControlesCampos(std::vector<TnFraControle*>* AList, TWinControl* AParent, const QString& AFieldNames,
                          TControl* AFrom) {
    for (const QString& Nome : Nomes(AFieldNames)) {
        TnFraControle* Fra = PegarControleCampo(AParent, Nome, AFrom);
        if (AList != nullptr) {
            AList->push_back(Fra);
        }
    }
}

bool AcharControlesCampos(std::vector<TnFraControle*>& AList, TWinControl* AParent, const QString& AFieldNames,
                          TControl* AFrom) {
    for (const QString& Nome : Nomes(AFieldNames)) {
        TnFraControle* Fra = AcharControleCampo(AParent, Nome, AFrom);
        if (Fra == nullptr) {
            AList.clear();
            return false;
        }
        AList.push_back(Fra);
    }
    return true;
}

}  // namespace nUtilFrame
