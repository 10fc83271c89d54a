/*
 * Turns a dotted filter value into SQL text that can be appended to a query's where clause.
 * BuildFiltro splits the value into levels and items, writes one condition per item, and joins
 * them first within a level and then across levels. PadraoPrefixo supplies the patterns for
 * negative filters, while the three short methods select one level by its position in the column
 * list. The value, sign and database kind are fixed at construction, so a builder can be reused
 * for several queries.
 */
#include "data/util/nFiltroEstruturaBuilder_U.h"

#include <QList>

#include "core/nUtil/Textos.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/rtl/StrUtils.h"

// The connection's kind is read once here; a later change of connection does not affect this
// builder.
TnFiltroEstruturaBuilder::TnFiltroEstruturaBuilder(const QString& AValorFiltro, bool AFiltroNegativo)
    : TnFiltroEstruturaBuilder(AValorFiltro, AFiltroNegativo, nDMConexao_U::TipoCon()) {}

TnFiltroEstruturaBuilder::TnFiltroEstruturaBuilder(const QString& AValorFiltro, bool AFiltroNegativo, TTipoCon ATipo)
    : FValorFiltro(AValorFiltro), FFiltroNegativo(AFiltroNegativo), FTipo(ATipo) {}

QString TnFiltroEstruturaBuilder::PadraoPrefixo(const QString& APrefixo, TTipoCon ATipo, bool& AComEscape) {
    // SQL Server's LIKE also reads "[...]" as a set of characters.
    const QLatin1StringView Especiais =
        ATipo == TTipoCon::MSSQL ? QLatin1StringView("\\%_[") : QLatin1StringView("\\%_");
    QString Padrao;
    Padrao.reserve(APrefixo.size() + 2);
    AComEscape = false;
    // The backslash is itself among the special characters, so a literal one is doubled. For
    // example, "TMP_" becomes "TMP\_%" and sets AComEscape, while "HS" becomes "HS%" and leaves it
    // false.
    for (const QChar C : APrefixo) {
        if (Especiais.contains(C)) {
            Padrao += u'\\';
            AComEscape = true;
        }
        Padrao += C;
    }
    return Padrao + u'%';
}

QString TnFiltroEstruturaBuilder::BuildFiltro(const QStringList& ACampos) const {
    const QStringList Niveis = FValorFiltro.split(u'.');
    const QLatin1StringView Operador = FFiltroNegativo ? QLatin1StringView(" not like ") : QLatin1StringView(" = ");
    // Two prefixes left out with " or " would let every name through.
    const QLatin1StringView Juncao = FFiltroNegativo ? QLatin1StringView(" and ") : QLatin1StringView(" or ");
    struct TNivel {
        QString Texto;
        bool ComOu;  // items joined with " or "
    };
    QList<TNivel> Condicoes;
    // The shorter list ends the loop: levels without a column, and columns without a level, add no
    // condition.
    for (qsizetype I = 0; I < ACampos.size() && I < Niveis.size(); ++I) {
        const QString& Campo = ACampos[I];
        if (rtl::Trim(Campo).isEmpty() || Niveis[I].isEmpty())
            continue;
        TNivel Nivel{QString(), false};
        // Empty items are skipped, so "A;;B" gives two conditions and ";" gives none.
        for (const QString& Item : Niveis[I].split(u';', Qt::SkipEmptyParts)) {
            if (!Nivel.Texto.isEmpty()) {
                Nivel.Texto += Juncao;
                Nivel.ComOu = !FFiltroNegativo;
            }
            bool ComEscape = false;
            const QString Valor = FFiltroNegativo ? PadraoPrefixo(Item, FTipo, ComEscape) : Item;
            Nivel.Texto += u'(' + Campo + Operador + rtl::QuotedStr(Valor) +
                           (ComEscape ? QLatin1StringView(" escape '\\'") : QLatin1StringView()) +
                           QLatin1StringView(") ");
        }
        // A level made only of separators has no text and must not enter the list, or it would
        // leave empty parentheses or count as another level when grouping is decided.
        if (!Nivel.Texto.isEmpty())
            Condicoes << Nivel;
    }
    QString Resultado;
    for (const TNivel& Nivel : Condicoes) {
        // " and " binds before " or ": a level of alternatives beside other levels is grouped.
        const bool Agrupar = Nivel.ComOu && Condicoes.size() > 1;
        nUtil::ConcatenarComSeparador(Resultado, Agrupar ? u'(' + Nivel.Texto + u')' : Nivel.Texto,
                                      QStringLiteral(" and "));
    }
    // The leading " and " requires the query to have a condition already; the empty result can be
    // appended without a test.
    return Resultado.isEmpty() ? Resultado : QLatin1StringView(" and (") + Resultado + u')';
}

QString TnFiltroEstruturaBuilder::BuildFiltroTabela(const QString& ACampo) const {
    return BuildFiltro({ACampo});
}

QString TnFiltroEstruturaBuilder::BuildFiltroCampo(const QString& ACampo) const {
    // The blank first column only holds the place of level 0: with "CLI.NOME" the result tests
    // ACampo against "NOME".
    return BuildFiltro({QString(), ACampo});
}

QString TnFiltroEstruturaBuilder::BuildFiltroIndice(const QString& ACampo) const {
    return BuildFiltro({QString(), QString(), ACampo});
}
