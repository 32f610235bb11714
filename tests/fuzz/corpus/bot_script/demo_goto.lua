-- go to the nearest control point
function init(self, board)
    Var.SetLife(board, 1800)
    Var.SetDestinationToCP(board)
end
function exec(self, board)
    if Var.GetFlagDestination(board) == 0 then return 2 end
    Action.GotoDestination(self, board)
    if Var.CheckArriveAtDestination(board) ~= 0 then return 1 end
    return 0
end
function dest(self, board)
    Var.DeleteDestination(board)
end
