object Form1: TWrongHandler
  OnClose = FormClick
end
