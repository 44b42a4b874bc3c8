SELECT nf.data_emissao, nf.nota_saida, nf.valor, TO_CHAR(nf.nota_saida) numero_titulo, nf.data_emissao data_vencimento,
       c.razao_social, c.endereco, c.cidade descricao, c.uf, c.cep, c.cgc, c.inscricao_estadual,
       NULL sequencial_titulo_receber
  FROM TORVA_MAT.NOTA_SAIDA nf, TORVA_FIN.CLIENTE c, TORVA_MAT.DISTRIBUICAO_ROMANEIO dr
 WHERE c.codigo_cliente = nf.codigo_cliente
   AND dr.sequencial_nota_saida = nf.sequencial_nota_saida
