#pragma once
// TnFiltroEstruturaBuilder: a name filter of the structure reader as a condition to append to a
// catalog query. The filter value has up to three levels separated by "." (tables, fields,
// indexes), each a list of items separated by ";"; an empty or missing level does not filter.
// A positive filter keeps the names it lists (items joined with " or "); a negative one leaves
// out the names that begin with any of its items (items joined with " and "). A prefix is taken
// literally: "%", "_" (and "[" on SQL Server) get the escape character "\" and the term an
// ESCAPE clause, so "TMP_" does not leave out "TMPX".
//
//   TnFiltroEstruturaBuilder("CLIENTE;PEDIDO", false).BuildFiltroTabela("R.RDB$RELATION_NAME");
//   // " and ((R.RDB$RELATION_NAME = 'CLIENTE')  or (R.RDB$RELATION_NAME = 'PEDIDO') )"
//   TnFiltroEstruturaBuilder("HS..IX_", true).BuildFiltro({"T", "F", "I"});
//   // " and ((T not like 'HS%')  and (I not like 'IX\_%' escape '\') )"
//
// The filter value comes in the catalog's letter case; the columns are the caller's own SQL.
#include <QString>
#include <QStringList>

#include "core/nTipos.h"
#include "platform/classes/Object.h"

class TnFiltroEstruturaBuilder : public TObject {
public:
    // For the current database kind (nDMConexao_U::TipoCon).
    TnFiltroEstruturaBuilder(const QString& AValorFiltro, bool AFiltroNegativo);
    TnFiltroEstruturaBuilder(const QString& AValorFiltro, bool AFiltroNegativo, TTipoCon ATipo);
    const char* ClassName() const override { return "TnFiltroEstruturaBuilder"; }

    // ACampos[i] is the column compared with level i; a blank column leaves its level out. Empty
    // when nothing filters, else " and (" + the levels' conditions joined with " and " + ")"; a
    // positive level of several items beside other levels is put in parentheses.
    QString BuildFiltro(const QStringList& ACampos) const;
    // Level 0 on ACampo.
    QString BuildFiltroTabela(const QString& ACampo) const;
    // Level 1 on ACampo.
    QString BuildFiltroCampo(const QString& ACampo) const;
    // Level 2 on ACampo.
    QString BuildFiltroIndice(const QString& ACampo) const;

    // The LIKE pattern matching the names that begin with APrefixo on ATipo, and whether it needs
    // " escape '\'" after it (only when the prefix holds a character LIKE reads).
    static QString PadraoPrefixo(const QString& APrefixo, TTipoCon ATipo, bool& AComEscape);

private:
    const QString FValorFiltro;
    const bool FFiltroNegativo;
    const TTipoCon FTipo;
};
