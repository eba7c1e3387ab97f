object Form1: TWrongKind
  Width = '615'
end
