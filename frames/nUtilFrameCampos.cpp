// Frames of a container found by the name of their field or their caption; the required check and
// the value lists of a container.
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"

namespace nUtilFrame {

namespace {

// Matches on the whole caption, ignoring case. Unlike Corresponde, it looks at neither the field
// nor the separator type, so separators and frames without a field can be found this way.
bool CorrespondeLegenda(TControl* C, const QString& Legenda) {
    auto* Fra = dynamic_cast<TnFraControle*>(C);
    return Fra != nullptr && Fra->LabelCaption().compare(Legenda, Qt::CaseInsensitive) == 0;
}

// A name matches the full field name or the part after its first underscore, ignoring case: field
// CLI_NOME answers to "cli_nome" and "nome", while A_B_C answers to "B_C" but not to "C".
// Separators and frames without a field never match.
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

// Splits on semicolons, trims each name and drops blank ones, so "A; ;B;" gives A and B.
QStringList Nomes(const QString& Campos) {
    QStringList R;
    for (const QString& Nome : Campos.split(u';', Qt::SkipEmptyParts)) {
        if (!Nome.trimmed().isEmpty()) {
            R << Nome.trimmed();
        }
    }
    return R;
}

// Searches from AFrom back to the first child, then forward from the one after AFrom. With five
// children and AFrom at index 2 the order is 2, 1, 0, 3, 4. A null AFrom, or one that is not a
// direct child, leaves Inicio at -1, and the children are scanned from 0 upwards.
template <class Teste>
TnFraControle* Achar(TWinControl* AParent, TControl* AFrom, Teste Corresponde) {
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
            if (Corresponde(AParent->Controls(I))) {
                // The static_cast relies on the predicate: both predicates used here return true
                // only after their own dynamic_cast to TnFraControle has succeeded. A new Teste
                // must keep that rule.
                return static_cast<TnFraControle*>(AParent->Controls(I));
            }
        }
    }
    for (int I = Inicio + 1; I < N; ++I) {
        if (Corresponde(AParent->Controls(I))) {
            return static_cast<TnFraControle*>(AParent->Controls(I));
        }
    }
    return nullptr;
}

}  // namespace

TnFraControle* AcharControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom) {
    return Achar(AParent, AFrom, [&](TControl* C) { return Corresponde(C, AFieldName); });
}

TnFraControle* AcharControlePorLegenda(TWinControl* AParent, const QString& ACaption, TControl* AFrom) {
    return Achar(AParent, AFrom, [&](TControl* C) { return CorrespondeLegenda(C, ACaption); });
}

TnFraControle* PegarControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom) {
    TnFraControle* Fra = AcharControleCampo(AParent, AFieldName, AFrom);
    if (Fra == nullptr) {
        throw Exception(QStringLiteral("Controle do campo \"%1\" não encontrado.").arg(AFieldName));
    }
    return Fra;
}

// Throws at the first name without a frame, and the frames pushed before it stay in AList. A null
// AList turns the call into a check that all the names exist.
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
            // A miss empties the whole list, including entries the caller had put there before the
            // call; on success the frames are appended after them.
            AList.clear();
            return false;
        }
        AList.push_back(Fra);
    }
    return true;
}

void ValidarControlsFraObrigatorios(TWinControl* AParent) {
    if (AParent == nullptr) {
        return;
    }
    for (int I = 0; I < AParent->ControlCount(); ++I) {
        auto* Fra = dynamic_cast<TnFraControle*>(AParent->Controls(I));
        if (Fra == nullptr) {
            continue;
        }
        if (Fra->FieldValido()->Required() && Fra->Text().isEmpty()) {
            // Focus moves only when the form is visible and the frame can take it, but the
            // exception is raised either way and ends the loop at the first empty required frame.
            TCustomForm* Form = nUtilForm::AcharFormPai(Fra);
            if (Form != nullptr && Form->Visible() && Fra->CanFocus()) {
                Fra->SetFocus();
            }
            throw EnFraControle(Fra, QStringLiteral("Valor do campo %1 não pode ser Nulo!").arg(Fra->LabelCaption()));
        }
        // Reached only when the required check has passed for this frame, so the link check never
        // runs on a required frame that is empty.
        if (auto* Link = dynamic_cast<InFraCtrlNDLink*>(Fra)) {
            Link->CheckLink();
        }
    }
}

void PegarCamposControles(TWinControl* AParent, QStringList& ACampos) {
    if (AParent == nullptr) {
        return;
    }
    ACampos.clear();
    ACampos << QStringLiteral("C");
    for (int I = 0; I < AParent->ControlCount(); ++I) {
        auto* Fra = dynamic_cast<TnFraControle*>(AParent->Controls(I));
        if (Fra == nullptr) {
            // An empty entry holds the place of a child that is not a field frame; without it the
            // later entries would no longer line up with the child positions.
            ACampos << QString();
            continue;
        }
        const QString Campo = Fra->Field() != nullptr ? Fra->Field()->FieldName() : QString();
        // The asterisk marks an entry that holds a caption instead of a field name;
        // FramePorEntrada strips it and searches by caption.
        ACampos << (Campo.isEmpty() ? QStringLiteral("*") + Fra->LabelCaption() : Campo);
    }
}

namespace {

TnFraControle* FramePorEntrada(TWinControl* AParent, const QString& Entrada) {
    if (Entrada.startsWith(u'*')) {
        return AcharControlePorLegenda(AParent, Entrada.mid(1), nullptr);
    }
    return Entrada.isEmpty() ? nullptr : AcharControleCampo(AParent, Entrada, nullptr);
}

}  // namespace

void PegarValoresControles(TWinControl* AParent, QStringList& AValores, const QStringList& ACampos) {
    AValores.clear();
    if (AParent == nullptr) {
        return;
    }
    AValores << QStringLiteral("V");
    if (!ACampos.isEmpty()) {
        for (qsizetype I = 1; I < ACampos.size(); ++I) {
            TnFraControle* Fra = FramePorEntrada(AParent, ACampos[I]);
            // An entry with no frame still adds an empty value, which keeps both lists at the same
            // indexes.
            AValores << (Fra != nullptr ? Fra->Text() : QString());
        }
        return;
    }
    for (int I = 0; I < AParent->ControlCount(); ++I) {
        auto* Fra = dynamic_cast<TnFraControle*>(AParent->Controls(I));
        AValores << (Fra != nullptr ? Fra->Text() : QString());
    }
}

void SetarValoresControles(TWinControl* AParent, const QStringList& AValores, const QStringList& ACampos) {
    if (AParent == nullptr) {
        return;
    }
    if (AValores.isEmpty() || AValores.front() != QStringLiteral("V")) {
        throw Exception(QStringLiteral("Registro nao é de valores"));
    }
    // Positions past the end of the list keep their text.
    if (!ACampos.isEmpty()) {
        for (qsizetype I = 1; I < ACampos.size() && I < AValores.size(); ++I) {
            if (TnFraControle* Fra = FramePorEntrada(AParent, ACampos[I])) {
                Fra->SetText(AValores[I]);
            }
        }
        return;
    }
    // Index 0 holds the marker "V", hence the shift by one: V, a, b fills children 0 and 1 only. A
    // child that is not a frame uses up its position without being written.
    for (int I = 0; I < AParent->ControlCount() && I + 1 < AValores.size(); ++I) {
        if (auto* Fra = dynamic_cast<TnFraControle*>(AParent->Controls(I))) {
            Fra->SetText(AValores[I + 1]);
        }
    }
}

}  // namespace nUtilFrame
