object Form1: TMalformed
  Caption = 'Form1
end
