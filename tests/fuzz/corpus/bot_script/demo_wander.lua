-- walk to a nearby random point and look around
function init(self, board)
    Var.SetLife(board, 600)
    Var.SetDestinationToRelativePosition(board, -40, 40, 0, 0, -40, 40)
    Var.SetMode(board, 0)
end
function exec(self, board)
    if Var.GetMode(board) == 0 then
        if Var.GetFlagDestination(board) == 0 then return 2 end
        Action.GotoDestination(self, board)
        if Var.CheckArriveAtDestination(board) ~= 0 then
            Var.SetMode(board, 1)
            Var.SetTimerRandom(board, 60, 180)
        end
        return 0
    end
    Action.Petrify(self)
    Action.Watch(self, board, 60, 120)
    Var.DecTimer(board)
    if Var.GetTimer(board) <= 0 then return 1 end
    return 0
end
function dest(self, board)
    Var.DeleteDestination(board)
end
