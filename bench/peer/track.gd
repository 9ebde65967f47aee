# A small version of our track, written for this engine from our track's own behaviour: two
# spawners (ground and floating) take coins, pickups, blockers and floor tiles from one pool on
# a shortening spawn tick; every object travels towards the runner each frame at the track's
# speed, which rises with time; a kinematic runner jumps on a fixed tap schedule and lands on the
# ground and on tiles; what it touches goes back to the pool, and two gates behind it return
# what passed (the nearer one the items, the farther one the tiles).
#
# Run headless with --fixed-fps 60 for WARM frames, then FRAMES frames timed around the loop;
# prints one line of key=value figures and quits. Arguments after "--": warm=N frames=N seed=N,
# and physics_fps=N for physics steps of another length than ours (project.godot).
extends Spatial

const ItemScene = preload("res://item.tscn")
const TileScene = preload("res://tile.tscn")

# Our track's numbers: the spawners' place, the gates, the runner's place and its jumps.
const SPAWN_X = 32.0
const GROUND_SPAWNER_Y = 0.8
const FLOOR_SPAWNER_Y = 7.2
const GRAVITY = 35.2
const JUMP_SPEED = 17.6
const SECOND_JUMP_SPEED = 20.26
const RUNNER_X = -6.0
const FIRST_TAP = 1.0
const TAP_EVERY = 0.45
# The pace: a spawn tick every `interval` seconds, and every 1.5 s the tick shortens and the
# track speeds up, each up to its limit.
const TICKTOCK = 1.5

# Kind, copies and the trigger volume's half edges. Our pool's 58 objects less the six that
# travel on their own (throwing stars, ghost, ufo, pumpkin, wave lamp); the pickups other than
# coins are one kind here.
const KINDS = [
	["coin", 19, Vector3(0.5, 0.5, 0.2)],
	["pickup", 12, Vector3(0.5, 0.5, 0.2)],
	["blocker", 12, Vector3(0.45, 0.6, 0.45)],
]
const TILES = 9

var speed = 0.85
var interval = 1.0
var warm = 600
var frames = 3600

var free = {"coin": [], "pickup": [], "blocker": [], "tile": []}
var on_track = []
var frame = 0
var started = false
var next_tap = FIRST_TAP
var spawn_wait = 0.0
var ticktock_wait = 0.0
var counters = [{"counter": 1, "cancel": false}, {"counter": 1, "cancel": false}]

var velocity = Vector3.ZERO
var jumps = 0
var jump_due = false

# Figures over the timed frames.
var t0 = 0
var on_track_sum = 0
var on_track_max = 0
var takes = 0
var returns = 0
var coins = 0
var hits = 0
var taken_jumps = 0
var physics_steps = 0
var cpu0 = 0

onready var runner = $Runner


func _ready():
	var seed_value = 7
	for a in OS.get_cmdline_args():
		var kv = a.split("=")
		if kv.size() != 2:
			continue
		if kv[0] == "warm":
			warm = int(kv[1])
		elif kv[0] == "frames":
			frames = int(kv[1])
		elif kv[0] == "seed":
			seed_value = int(kv[1])
		elif kv[0] == "physics_fps":
			Engine.iterations_per_second = int(kv[1])
	seed(seed_value)
	for k in KINDS:
		for i in range(k[1]):
			var item = ItemScene.instance()
			item.track = self
			item.kind = k[0]
			item.get_node("Volume").shape.extents = k[2]
			free[k[0]].append(item)
	for i in range(TILES):
		var tile = TileScene.instance()
		tile.track = self
		tile.kind = "tile"
		free["tile"].append(tile)
	$Runner/Touch.connect("area_entered", self, "_touched")
	$NearGate.connect("area_entered", self, "_passed")
	$FarGate.connect("body_entered", self, "_passed")


# The pool's objects off the track are outside the tree: they go with the scene.
func _exit_tree():
	for kind in free:
		for o in free[kind]:
			o.free()
		free[kind].clear()


# The CPU time of every thread of this process so far, in nanoseconds (the scheduler's own
# count), or -1 where the system does not keep it.
func cpu_ns():
	var tasks = Directory.new()
	if tasks.open("/proc/self/task") != OK:
		return -1
	var total = 0
	tasks.list_dir_begin(true, true)
	var task = tasks.get_next()
	while task != "":
		var f = File.new()
		if f.open("/proc/self/task/" + task + "/schedstat", File.READ) == OK:
			total += int(f.get_line().split(" ")[0])
			f.close()
		task = tasks.get_next()
	tasks.list_dir_end()
	return total


# A whole-number draw from a to b - 1 and a real one from a to b, as our random source gives.
func range_i(a, b):
	return a + randi() % (b - a)


func take(kind, parent, at, moving):
	var o = free[kind].pop_back()
	o.translation = at
	o.set_process(moving)
	o.on_track = true
	parent.add_child(o)
	on_track.append(o)
	takes += 1
	return o


func give_back(o):
	if not o.on_track:
		return
	# A tile's riders go back with it (the gates' gap normally returns them first).
	for child in o.get_children():
		if child.get("on_track"):
			give_back(child)
	o.on_track = false
	o.get_parent().remove_child(o)
	on_track.erase(o)
	free[o.kind].append(o)
	returns += 1


func _touched(area):
	if not area.on_track:
		return
	if area.kind == "blocker":
		hits += 1
	else:
		coins += 1
	call_deferred("give_back", area)


func _passed(o):
	if o.get("on_track"):
		call_deferred("give_back", o)


# One take of a kind by one spawner; the floating one lays a tile under it first.
func place(kind, floating):
	if kind == "empty":
		return
	var parent = self
	var at = Vector3(SPAWN_X, GROUND_SPAWNER_Y, 0)
	if floating:
		if free["tile"].empty():
			return
		var tile = take("tile", self, Vector3(SPAWN_X, FLOOR_SPAWNER_Y + range_i(0, 5), 0), true)
		tile.get_node("Slab").shape.extents.x = 8.0 * rand_range(0.4, 0.6)
		if kind == "tile":
			return
		parent = tile
		at = Vector3.ZERO
	if kind == "coin":
		var c = range_i(1, 4)
		var h = (3 * c - 3) / 2
		for i in range(c):
			if free["coin"].empty():
				return
			take("coin", parent, at + Vector3(3 * i - h, 0, 0), not floating)
		return
	if free[kind].empty():
		return
	take(kind, parent, at, not floating)


# One spawn tick of one spawner: the same draws as ours in its first wave (where our benchmark's
# run stays), less the kinds that travel on their own.
func spawn(floating):
	var s = counters[1 if floating else 0]
	var n = s["counter"]
	var d = range_i(0, 3) if floating else 0
	var upper = 4 if n <= 50 else (3 if n <= 100 else 2)
	var r = range_i(1, upper)
	while r == 1 and s["cancel"]:
		r = range_i(1, 3)
	if d == 0 and r == 1:
		var b = range_i(1, 5)
		if (b == 1 and n >= 2) or (b == 2 and n >= 41) or (b == 3 and n >= 81):
			place("blocker", floating)
		s["cancel"] = true
	else:
		var f = range_i(1, 21)
		var g = range_i(1, 3)
		if f == 11 and n >= 11:
			place("pickup", floating)
		elif f == 15 and floating and n >= 76:
			# Our throwing star: the tile is laid, the star itself travels on its own.
			place("tile", floating)
		elif f in [1, 2, 9, 17, 18] or (f in [3, 4, 5, 6, 7] and not floating) or (f == 8 and floating):
			place("coin", floating)
		s["cancel"] = false
	s["counter"] = n + 1


func _physics_process(delta):
	physics_steps += 1
	if jump_due:
		jump_due = false
		if jumps == 0 and runner.is_on_floor():
			velocity.y = JUMP_SPEED
			jumps = 1
			taken_jumps += 1
		elif jumps == 1:
			velocity.y = SECOND_JUMP_SPEED
			jumps = 2
			taken_jumps += 1
	velocity.y -= GRAVITY * delta
	velocity = runner.move_and_slide(velocity, Vector3.UP)
	velocity.x = 0
	velocity.z = 0
	if runner.translation.x != RUNNER_X:
		runner.translation.x = RUNNER_X
	if runner.is_on_floor():
		jumps = 0


func _process(delta):
	# The root's frame hook runs first in every frame, so from one call to the next is one whole
	# turn of the engine's loop.
	if frame == warm:
		cpu0 = cpu_ns()
		t0 = OS.get_ticks_usec()
		takes = 0
		returns = 0
		coins = 0
		hits = 0
		taken_jumps = 0
		physics_steps = 0
	elif frame == warm + frames:
		var per_frame = float(OS.get_ticks_usec() - t0) / frames
		var cpu = cpu_ns()
		var cpu_per_frame = float(cpu - cpu0) / frames / 1000.0 if cpu >= 0 and cpu0 >= 0 else -1.0
		print("peer frames=%d warm=%d frame_us=%.3f frame_cpu_us=%.3f on_track_mean=%.2f on_track_max=%d physics_objects_fixed=5 takes=%d returns=%d coins=%d hits=%d jumps=%d physics_steps=%d ticks=%d interval=%.2f speed=%.3f nodes=%d process_ms=%d" % [frames, warm, per_frame, cpu_per_frame, float(on_track_sum) / frames, on_track_max, takes, returns, coins, hits, taken_jumps, physics_steps, counters[1]["counter"], interval, speed, get_tree().get_node_count(), OS.get_ticks_msec()])
		get_tree().quit()
		return
	if frame >= warm:
		on_track_sum += on_track.size()
		on_track_max = max(on_track_max, on_track.size())
	frame += 1
	var now = frame * delta
	if now + 1e-9 >= next_tap:
		next_tap += TAP_EVERY
		jump_due = true
		started = true
	if not started:
		return
	spawn_wait += delta
	if spawn_wait >= interval:
		spawn_wait = 0.0
		spawn(false)
		spawn(true)
	ticktock_wait += delta
	if ticktock_wait >= TICKTOCK:
		ticktock_wait = 0.0
		if interval > 0.4:
			interval -= 0.01
		if speed <= 1.3:
			speed += 0.005
