SELECT nf.data_emissao, nf.nota_saida, tr.valor, tr.numero_titulo, tr.data_vencimento,
       c.razao_social, c.endereco, c.cidade descricao, c.uf, c.cep, c.cgc, c.inscricao_estadual,
       tr.sequencial_titulo_receber
  FROM TORVA_MAT.NOTA_SAIDA nf, TORVA_FIN.TITULO_RECEBER tr, TORVA_FIN.CLIENTE c
 WHERE tr.nota_saida = nf.nota_saida
   AND c.codigo_cliente = nf.codigo_cliente
