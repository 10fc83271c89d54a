{ A report library in Free Pascal over the binding unit. The parameter "acao" (else the
  report's TipoRelatorio) chooses what Imprimir does; results come back through parameters:
    (nothing)     prints nothing
    vendas        the detail once per record of the report's cursor
    meio          the first record's detail, then raises "falhou"
    falhar        raises "falhou"
    propriedades  item properties and captions ("tamanho", "self", "erro", "legenda", "rich")
    variante      Font.Size of lblTotal read with Null, then set to 14 and Enabled to False
                  with variants; the three answers in "variante" joined by "|"
    float         changes the floating-point control state (rounding, exception mask) and
                  gives back the rounding it had when called ("float") }
library rel_pascal;

{$mode delphi}{$H+}

uses SysUtils, Math, Variants, nrwCodigoRelatorio;

procedure Corpo(Report: TnrwRelatorio);
var
  Acao: string;
begin
  Acao := Report.ParamValues['acao'];
  if Acao = '' then
    Acao := Report.DelphiObjProperty('Report', 'TipoRelatorio');
  if Acao = 'vendas' then begin
    Report.TabFirst;
    while not Report.TabEof do begin
      Report.DelphiPrintSection(8);
      Report.TabNext;
    end;
  end;
  if Acao = 'falhar' then
    raise Exception.Create('falhou');
  if Acao = 'meio' then begin
    Report.TabFirst;
    Report.DelphiPrintSection(8);
    raise Exception.Create('falhou');
  end;
  if Acao = 'propriedades' then begin
    Report.ParamValues['tamanho'] := Report.DelphiObjProperty('lblTotal', 'Font.Size', '12');
    Report.ParamValues['self'] := Report.DelphiObjProperty('Report', 'Self');
    try
      Report.DelphiObjProperty('lblTotal', 'Inexistente');
    except
      on E: EnrwCodigo do Report.ParamValues['erro'] := E.Message;
    end;
    Report.ParamValues['legenda'] := Report.DelphiObjCaption['memo1'];
    Report.DelphiObjCaption['memo1'] := 'linha A'#13#10'linha B';
    try
      Report.RichByName('lblTotal');
    except
      on E: EnrwCodigo do Report.ParamValues['rich'] := E.Message;
    end;
  end;
  if Acao = 'variante' then
    Report.ParamValues['variante'] := Report.DelphiObjProperty('lblTotal', 'Font.Size', Null) + '|' +
      Report.DelphiObjProperty('lblTotal', 'Font.Size', Variant(14)) + '|' +
      Report.DelphiObjProperty('lblTotal', 'Enabled', Variant(False));
  if Acao = 'float' then begin
    if GetRoundMode = rmTruncate then
      Report.ParamValues['float'] := 'truncate'
    else
      Report.ParamValues['float'] := 'nearest';
    SetRoundMode(rmTruncate);
    SetExceptionMask([exDenormalized, exUnderflow, exPrecision]);
  end;
end;

function Imprimir(Handle: Int32; Api: PnrwApi): Int32; cdecl;
begin
  Result := ExecutarRelatorio(Handle, Api, Corpo);
end;

exports Imprimir;

end.
