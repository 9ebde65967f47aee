# Carries a track object towards the runner every frame at the track's shared speed, as our
# mover does; an item riding a tile has its own movement off and goes with the tile.
extends Spatial

const TRAVEL_X = -10.0

var track = null
var kind = ""
var on_track = false


func _process(delta):
	translate(Vector3(TRAVEL_X * delta * track.speed * 1.1, 0, 0))
