# Run by Blender in the background (tests/import/check_blender.sh):
#   blender --background --factory-startup --python blender_models.py -- reexport IN.glb OUT.glb
#       imports IN.glb with Blender's glTF importer and exports it again,
#       custom properties (glTF extras) included;
#   blender --background --factory-startup --python blender_models.py -- move IN.glb OUT.glb NODE DX
#       the same, with the object NODE moved DX metres along x first (in
#       its parent's axes, as a user drags it);
#   blender --background --factory-startup --python blender_models.py -- cube OUT.glb
#       makes a cube textured with a picture of four colours, with two
#       smaller cubes as its children, and exports it.
import sys

import bpy
import numpy

# Blender 3.4's glTF importer still names numpy.bool, which numpy 1.24 (the
# one Debian ships with it) no longer has.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

args = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)

if args[0] in ("reexport", "move"):
    bpy.ops.import_scene.gltf(filepath=args[1])
    if args[0] == "move":
        bpy.data.objects[args[3]].location.x += float(args[4])
    bpy.ops.export_scene.gltf(filepath=args[2], export_format="GLB", export_extras=True)
else:
    # Quarters red, green, blue and yellow.
    size = 64
    image = bpy.data.images.new("quarters", size, size, alpha=True)
    pixels = []
    for y in range(size):
        for x in range(size):
            top, left = y >= size // 2, x < size // 2
            pixels += {(True, True): (1, 0, 0, 1), (True, False): (0, 1, 0, 1),
                       (False, True): (0, 0, 1, 1), (False, False): (1, 1, 0, 1)}[(top, left)]
    image.pixels = pixels
    image.filepath_raw = args[1] + ".png"
    image.file_format = "PNG"
    image.save()
    material = bpy.data.materials.new("quarters")
    material.use_nodes = True
    shader = material.node_tree.nodes["Principled BSDF"]
    texture = material.node_tree.nodes.new("ShaderNodeTexImage")
    texture.image = image
    texture.interpolation = "Closest"
    material.node_tree.links.new(texture.outputs["Color"], shader.inputs["Base Color"])

    bpy.ops.mesh.primitive_cube_add(size=2, location=(0, 0, 0))
    body = bpy.context.active_object
    body.name = "body"
    body.data.materials.append(material)
    for name, x in (("left", -2.0), ("right", 2.0)):
        bpy.ops.mesh.primitive_cube_add(size=0.5, location=(x, 0, 0))
        part = bpy.context.active_object
        part.name = name
        part.data.materials.append(material)
        part.parent = body
    bpy.ops.export_scene.gltf(filepath=args[1], export_format="GLB")
