object Form1: TUnknownHandler
  OnClose = FormClos
end
