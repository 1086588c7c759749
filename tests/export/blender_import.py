# Run by Blender in the background (tests/export/check_blender.sh):
#   blender --background --factory-startup --python blender_import.py -- IN.glb [OUT.png]
# Imports the .glb with Blender's own glTF importer, prints what it made
# (one line: "BLENDER nodes=.. meshes=.. images=.. actions=..") and, given
# OUT.png, renders the scene from the front as the viewer looks at it.
import sys

import bpy
import numpy

# Blender 3.4's glTF importer still names numpy.bool, which numpy 1.24 (the
# one Debian ships with it) no longer has.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

args = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=args[0])

objects = [o for o in bpy.data.objects]
print("BLENDER nodes=%d meshes=%d images=%d actions=%d" %
      (len(objects), len(bpy.data.meshes), len(bpy.data.images), len(bpy.data.actions)))

if len(args) > 1:
    scene = bpy.context.scene
    # The viewer's eye: on the +Z axis (towards the viewer), looking back.
    camera = bpy.data.objects.new("eye", bpy.data.cameras.new("eye"))
    scene.collection.objects.link(camera)
    scene.camera = camera
    camera.rotation_euler = (1.5708, 0.0, 0.0)   # Blender's Z is up: glTF +Z becomes -Y
    camera.location = (0.0, -230.0, 12.0)
    camera.data.lens = 60
    camera.data.clip_end = 2000
    world = bpy.data.worlds.new("sky")
    world.color = (0.02, 0.02, 0.05)
    scene.world = world
    scene.frame_set(1)
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 32
    scene.cycles.use_denoising = False
    scene.render.resolution_x = 480
    scene.render.resolution_y = 360
    scene.render.filepath = args[1]
    bpy.ops.render.render(write_still=True)
    print("BLENDER rendered " + args[1])
