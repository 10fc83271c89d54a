-- The sales of the demo run: 400 sales of 6 customers. scripts/demo-report creates the
-- database in front of these statements and feeds them to isql-fb. Customers sort as a Brazilian
-- reader expects: accents and case do not count ("Álvaro" before "Beta").
create table VENDAS (ID integer not null primary key,
  CLIENTE varchar(40) character set UTF8 not null collate UNICODE_CI_AI, DATA date not null,
  VALOR numeric(15,2) not null);
set term ^ ;
execute block as
  declare i integer = 1;
begin
  while (i <= 400) do
  begin
    insert into VENDAS (ID, CLIENTE, DATA, VALOR) values (:i,
      decode(mod(:i * 5, 6), 0, 'Álvaro Peças', 1, 'Beta Distribuidora Ltda', 2, 'Casa do Campo', 3, 'Delta',
        4, 'Estrela Móveis', 'Zé Ferragens'),
      dateadd(mod(:i * 11, 365) day to date '2026-01-01'),
      mod(:i * 7919, 500000) / 100.00);
    i = i + 1;
  end
end^
set term ; ^
commit;
