// The page's additional information (separator caption and attributes) written at 45 degrees
// and blended over the screen page; and the rich-text printer step of rich-text items, kept in
// this file because the printer's header declares its own rendering mode type, which clashes with
// the records' one (see nrwPaintRich.cpp for the items themselves).
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Numbers.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwPagePainter.h"

// ---- Additional information -------------------------------------------------------------------

namespace {

// Keys written first, in this order; then the object's own keys.
const char* const cChavesPrimeiras[] = {"DataInicial", "DataFinal",   "DataCompetencia", "DataVencimento",
                                        "TipoCalculo", "Colaborador", "Valor",           "ValorTotal"};

using TAtributos = std::vector<std::pair<QString, QString>>;

// Reads the top-level members of a JSON object whose values are strings, numbers or booleans
// (as their text), in the object's order; nested values are skipped whole. A repeated key keeps
// its first place and takes the last value.
class TLeitorAtributos {
public:
    using json = nlohmann::ordered_json;
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    TAtributos Itens;
    bool EhObjeto = false;

    bool null() { return Valor(QString(), false); }
    bool boolean(bool Val) { return Valor(Val ? QStringLiteral("true") : QStringLiteral("false"), true); }
    bool number_integer(number_integer_t Val) { return Valor(QString::number(Val), true); }
    bool number_unsigned(number_unsigned_t Val) { return Valor(QString::number(Val), true); }
    bool number_float(number_float_t, const string_t& Texto) {
        return Valor(QString::fromStdString(Texto), true);
    }
    bool string(string_t& Val) { return Valor(QString::fromStdString(Val), true); }
    bool binary(binary_t&) { return Valor(QString(), false); }
    bool start_object(std::size_t) {
        if (FNivel == 0) {
            EhObjeto = true;
        } else if (FNivel == 1) {
            FChave.clear();  // a nested value of a member: skipped
        }
        ++FNivel;
        return true;
    }
    bool end_object() {
        --FNivel;
        return true;
    }
    bool start_array(std::size_t) {
        if (FNivel == 0) {
            return false;  // not an object
        }
        if (FNivel == 1) {
            FChave.clear();
        }
        ++FNivel;
        return true;
    }
    bool end_array() {
        --FNivel;
        return true;
    }
    bool key(string_t& Val) {
        if (FNivel == 1) {
            FChave = QString::fromStdString(Val);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool Valor(const QString& Texto, bool Guardar) {
        if (FNivel == 0) {
            return false;  // a bare value is not an object
        }
        if (FNivel == 1 && Guardar) {
            const auto It = FLugar.constFind(FChave);
            if (It != FLugar.constEnd()) {
                Itens[std::size_t(*It)].second = Texto;
            } else {
                FLugar.insert(FChave, qsizetype(Itens.size()));
                Itens.emplace_back(FChave, Texto);
            }
        }
        return true;
    }

    int FNivel = 0;
    QString FChave;
    QHash<QString, qsizetype> FLugar;  // key -> place in Itens
};

// The members of Texto when it is a JSON object of at most Limite characters; empty otherwise.
TAtributos LerAtributos(const QString& Texto, Integer Limite) {
    if (Texto.isEmpty() || Texto.size() > Limite) {
        return {};
    }
    const QByteArray Utf8 = Texto.toUtf8();
    TLeitorAtributos Leitor;
    const bool Ok = nlohmann::ordered_json::sax_parse(Utf8.constBegin(), Utf8.constEnd(), &Leitor);
    if (!Ok || !Leitor.EhObjeto) {
        return {};
    }
    return std::move(Leitor.Itens);
}

// The lines "key: value" in writing order: the leading keys, then the object's; each key once
// (ignoring case), values that are empty left out.
QStringList LinhasAtributos(const TAtributos& Itens) {
    QStringList Linhas;
    QSet<QString> Escritas;  // case-folded
    auto Escrever = [&](const QString& Chave, const QString& Valor) {
        if (Valor.isEmpty()) {
            return;
        }
        const QString Dobrada = Chave.toCaseFolded();
        if (Escritas.contains(Dobrada)) {
            return;
        }
        Escritas.insert(Dobrada);
        Linhas << Chave + QStringLiteral(": ") + Valor;
    };
    for (const char* Chave : cChavesPrimeiras) {
        const QString Nome = QString::fromLatin1(Chave);
        for (const auto& [Nome2, Valor] : Itens) {
            if (Nome2 == Nome) {
                Escrever(Nome2, Valor);
                break;
            }
        }
    }
    for (const auto& [Chave, Valor] : Itens) {
        Escrever(Chave, Valor);
    }
    return Linhas;
}

}  // namespace

void TnrwPagePainter::PaintAdditionalInfo() {
    if ((fSeparadorCaption.isEmpty() && fAtributos.isEmpty()) || !IsScreenCanvas() ||
        !FMostrarInformacoesAdicionais || fCanvas == nullptr) {
        return;
    }
    const Integer W = std::min(Geometry.PixelWidth, MaxRendererSide);
    const Integer H = std::min(Geometry.PixelHeight, MaxRendererSide);
    if (W <= 0 || H <= 0) {
        return;
    }
    try {
        TBitmap Texto;
        Texto.SetPixelFormat(pf24bit);
        Texto.SetSize(W, H);
        TCanvas* C = Texto.Canvas();
        C->Brush()->SetColor(clWhite);
        C->Brush()->SetStyle(bsSolid);
        C->FillRect(TRect(0, 0, W, H));
        TFont* Fonte = C->Font();
        Fonte->SetName(QStringLiteral("Arial"));
        Fonte->SetSize(30);
        Fonte->SetStyle(TFontStyles{fsBold});
        Fonte->SetColor(clBlack);
        auto Escrever = [&](Integer X, Integer Y, const QString& Linha) {
            npqUtil::TextOutAngle(C, X, Y, 450, Linha);
            if (FOnOverlayText) {
                FOnOverlayText(X, Y, 450, Linha, Fonte->Size());
            }
        };

        const Integer Terco = Integer(rtl::Round(H / 3.0));
        const QStringList Partes =
            fSeparadorCaption.isEmpty() ? QStringList() : fSeparadorCaption.split(QLatin1Char('_'));
        const Integer N = Integer(Partes.size());
        for (Integer K = 0; K < N; ++K) {
            Escrever(25 + 34 * K, Terco + 34 * K, Partes[K]);
        }

        Fonte->SetSize(20);
        const QStringList Linhas = LinhasAtributos(LerAtributos(fAtributos, MaxAtributosLength));
        for (Integer J = 0; J < Integer(Linhas.size()); ++J) {
            Escrever(11 + 25 * J + 34 * N, Terco + 21 + 25 * J + 34 * N, Linhas[J]);
        }
        C->ReleaseHandle();

        // The page under the texts, blended with them; white stays transparent.
        SetPageMapping();
        TBitmap Pagina;
        Pagina.SetPixelFormat(pf24bit);
        Pagina.SetSize(W, H);
        Pagina.Canvas()->CopyRect(TRect(0, 0, W, H), fCanvas, TRect(0, 0, W, H));
        Pagina.Canvas()->ReleaseHandle();
        TBitmap Mistura;
        Blend2(Pagina, Texto, Mistura, 0.4);
        Mistura.SetTransparentColor(clWhite);
        Mistura.SetTransparent(true);
        fCanvas->StretchDraw(TRect(0, 0, W, H), &Mistura);
    } catch (const std::exception& E) {
        ReportOnce(E);
    }
}
