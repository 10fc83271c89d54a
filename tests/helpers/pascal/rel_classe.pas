{ A report library in Free Pascal whose event object is a class over the binding unit's
  TnrwReportEvents. It answers through the report's parameters as nrw_eventos does:
    "zebra"        the slots ZebraSections answers ("8,9")
    "zebra_falhas" how many calls of ZebraSections raise before one answers
    "falhar"       not empty: the print raises that message
  and records "impresso" ("classe"), "eventos" (screen and parameter entries with the alias),
  "secoes" (the slots BeforeSection got). Its print also fills the message list: columns
  "Mensagem" and "Origem", one message of each form, the list's text in "conteudo"; with
  "limpar" not empty the list is emptied afterwards. }
library rel_classe;

{$mode delphi}{$H+}

uses SysUtils, Classes, nrwCodigoRelatorio;

type
  TEventosTeste = class(TnrwReportEvents)
  private
    FZebraChamadas: Integer;
    procedure Anotar(const Alias, Item: string);
  public
    function ZebraSections: TnrwInteiros; override;
    function SegundaLista: TnrwInteiros; override;
    procedure Imprimir; override;
    procedure ParamChange(const _AAlias: string); override;
    procedure ParamEnter(const _AAlias: string); override;
    procedure ParamExit(const _AAlias: string); override;
    procedure BeforeSection(_ASlot: Integer); override;
    procedure DepoisMontarTela; override;
    procedure AntesMontarTela; override;
  end;

procedure TEventosTeste.Anotar(const Alias, Item: string);
var
  Agora: string;
begin
  Agora := Report.ParamValues[Alias];
  if Agora = '' then
    Report.ParamValues[Alias] := Item
  else
    Report.ParamValues[Alias] := Agora + ',' + Item;
end;

function TEventosTeste.ZebraSections: TnrwInteiros;
var
  Partes: TStringList;
  I: Integer;
begin
  Result := nil;
  Inc(FZebraChamadas);
  if FZebraChamadas <= StrToIntDef(Report.ParamValues['zebra_falhas'], 0) then
    raise Exception.Create('zebra falhou');
  Partes := TStringList.Create;
  try
    Partes.CommaText := Report.ParamValues['zebra'];
    SetLength(Result, Partes.Count);
    for I := 0 to Partes.Count - 1 do
      Result[I] := StrToInt(Partes[I]);
  finally
    Partes.Free;
  end;
end;

function TEventosTeste.SegundaLista: TnrwInteiros;
begin
  Result := nil;
  SetLength(Result, 1);
  Result[0] := 7;
end;

procedure TEventosTeste.Imprimir;
begin
  if Report.ParamValues['falhar'] <> '' then
    raise Exception.Create(Report.ParamValues['falhar']);
  Report.MsgConfigurar(['Mensagem', 'Origem']);
  Report.MsgMensagem('simples');
  Report.MsgMensagem(3, 'com imagem');
  Report.MsgMensagem(ntMsgAviso, 'aviso');
  Report.MsgMensagem(ntMsgErro, 'erro', ['código']);
  Report.ParamValues['conteudo'] := Report.MsgGerarTxtConteudo;
  if Report.ParamValues['limpar'] <> '' then
    Report.MsgLimparListaMensagem;
  Report.ParamValues['impresso'] := 'classe';
end;

procedure TEventosTeste.ParamChange(const _AAlias: string);
begin
  Anotar('eventos', 'change:' + _AAlias);
end;

procedure TEventosTeste.ParamEnter(const _AAlias: string);
begin
  Anotar('eventos', 'enter:' + _AAlias);
end;

procedure TEventosTeste.ParamExit(const _AAlias: string);
begin
  Anotar('eventos', 'exit:' + _AAlias);
end;

procedure TEventosTeste.BeforeSection(_ASlot: Integer);
begin
  Anotar('secoes', IntToStr(_ASlot));
end;

procedure TEventosTeste.DepoisMontarTela;
begin
  Anotar('eventos', 'depois:');
end;

procedure TEventosTeste.AntesMontarTela;
begin
  Anotar('eventos', 'antes:');
end;

function ClassDll: PnrwEventosClasse; cdecl;
begin
  Result := EventosDaClasse(TEventosTeste);
end;

exports ClassDll;

end.
