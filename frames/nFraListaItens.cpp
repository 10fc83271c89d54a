/*
 * Works on check lists and on pairs of parallel lists, where a caption and its value share an
 * index. AdicionarValorNome builds such a pair, JuntarValores turns check marks into text joined
 * by ";", and MarcarPartes turns that text back into marks. An empty value list means that the
 * captions are themselves the values. Nothing is remembered between calls: the lists, the
 * callbacks and the flag against nested layout come from the caller.
 */
#include "frames/nFraListaItens.h"

#include <QFontMetrics>
#include <QHash>
#include <QWidget>
#include <algorithm>

#include "core/nUtil/Textos.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/Controls.h"
#include "ui/nAlinharCheckListBoxHorizontal_U.h"
#include "ui/nCheckListBox_U.h"

namespace nFraItens {

Integer LarguraMaiorItem(const TWinControl* Control, TStrings* Items) {
    const QWidget* W = Control->Widget();
    // The smallest width returned, also used when there is no widget whose font could be measured.
    Integer Maior = 20;
    if (W == nullptr) {
        return Maior;
    }
    const QFontMetrics Metricas(W->font());
    for (Integer I = 0; I < Items->Count(); ++I) {
        Maior = std::max<Integer>(Maior, Metricas.horizontalAdvance(Items->Strings(I)));
    }
    return Maior;
}

void AdicionarValorNome(TStrings* Itens, TStringList* Valores, const QString& AValor, const QString& ANome) {
    const Integer Indice = Itens->Count();
    Itens->Add(ANome);
    if (AValor.isEmpty() && Valores->Count() == 0) {
        return;
    }
    // Values stay unused until one differs from its caption. After "A" and "B" without values,
    // adding "C" with value "3" first fills in "A" and "B", then adds "3", so the indexes match.
    for (Integer I = Valores->Count(); I < Indice; ++I) {
        Valores->Add(Itens->Strings(I));
    }
    Valores->Add(AValor.isEmpty() ? ANome : AValor);
}

void CarregarNomesValores(TStrings* Lista, const std::function<void(const QString&, const QString&)>& Add) {
    if (Lista == nullptr) {
        return;
    }
    // A comma anywhere in the list makes each line without "=" serve as its own value; otherwise
    // such a line is passed with an empty value.
    const bool ComDelimitador = Lista->Text().contains(u',');
    for (Integer I = 0; I < Lista->Count(); ++I) {
        const QString Linha = Lista->Strings(I);
        const qsizetype Igual = Linha.indexOf(u'=');
        if (Igual >= 0) {
            // Value first, then name, split at the first "=": "a=b=c" gives the value "b=c" and
            // the name "a".
            Add(Linha.mid(Igual + 1), Linha.left(Igual));
        } else {
            Add(ComDelimitador ? Linha : QString(), Linha);
        }
    }
}

void MarcarTodos(TCheckListBox* Lista, bool AValor) {
    for (Integer I = 0; I < Lista->Items()->Count(); ++I) {
        Lista->SetChecked(I, AValor);
    }
}

void InverterTodos(TCheckListBox* Lista) {
    for (Integer I = 0; I < Lista->Items()->Count(); ++I) {
        Lista->SetChecked(I, !Lista->Checked(I));
    }
}

QString JuntarValores(const TCheckListBox* Lista, const TStringList* Valores, bool Marcados) {
    QString Texto;
    TStrings* Itens = Lista->Items();
    for (Integer I = 0; I < Itens->Count(); ++I) {
        if (Lista->Checked(I) != Marcados) {
            continue;
        }
        // With no values at all the caption is used; an item beyond the end of a shorter value
        // list yields an empty text.
        const QString Valor = Valores->Count() == 0 ? Itens->Strings(I)
                              : I < Valores->Count() ? Valores->Strings(I)
                                                     : QString();
        Texto += Texto.isEmpty() ? Valor : u';' + Valor;
    }
    return Texto;
}

void MarcarPartes(TCheckListBox* Lista, const TStringList* Valores, const QString& Texto, bool AValor,
                  const std::function<Integer(const QString&)>& AoFaltar) {
    TStrings* Itens = Lista->Items();
    // First item of each caption and value, case-insensitive: long texts over long lists stay linear.
    QHash<QString, Integer> Nomes;
    QHash<QString, Integer> PorValor;
    const auto Indexar = [&] {
        Nomes.clear();
        PorValor.clear();
        Nomes.reserve(Itens->Count());
        PorValor.reserve(Valores->Count());
        // Walks backwards because a later insert overwrites an earlier one, which leaves the
        // lowest index for duplicates.
        for (Integer I = Valores->Count() - 1; I >= 0; --I) {
            PorValor.insert(Valores->Strings(I).toLower(), I);
        }
        for (Integer I = Itens->Count() - 1; I >= 0; --I) {
            Nomes.insert(Itens->Strings(I).toLower(), I);
        }
    };
    Indexar();
    for (const QString& Parte : nUtil::StrToStrArray(Texto, QStringLiteral(";"))) {
        const QString Chave = Parte.toLower();
        // A caption wins over a value: if "2" is the caption of item 0 and the value of item 5,
        // item 0 is marked.
        Integer I = Nomes.value(Chave, PorValor.value(Chave, -1));
        if (I < 0 && AoFaltar) {
            I = AoFaltar(Parte);
            // An added item may have moved the others.
            Indexar();
        }
        // Checked against the item count because the index may come from the value list or the
        // callback. A part still not found is skipped.
        if (I >= 0 && I < Itens->Count()) {
            Lista->SetChecked(I, AValor);
        }
    }
}

void AlinharColunas(TnCheckListBox* Lista, TWinControl* AFrame, bool& AAlinhando) {
    if (AAlinhando) {
        return;
    }
    AAlinhando = true;
    // The destructor resets the flag on every way out, including an exception during the layout. A
    // nested call returns before this point and so cannot clear the outer call's flag.
    struct TFim {
        bool& Flag;
        ~TFim() { Flag = false; }
    } Fim{AAlinhando};
    TnAlinharCheckListBoxHorizontal().Alinhar(Lista, AFrame);
}

}  // namespace nFraItens
